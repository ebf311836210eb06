// The verbs over coded files: decode, encode and show.

#include "ToolVerbs.h"

int runDecode(const ToolArgs& args) {
    return toolError("decode", "not available yet (" + std::to_string(args.size()) + " arguments)");
}

int runEncode(const ToolArgs& args) {
    return toolError("encode", "not available yet (" + std::to_string(args.size()) + " arguments)");
}

int runShow(const ToolArgs& args) {
    return toolError("show", "not available yet (" + std::to_string(args.size()) + " arguments)");
}
