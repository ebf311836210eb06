// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The growable lists that carry nearly every collection of the program. Any index may be
// written at any time; the list grows to cover it and every slot never written reads as the
// element's zero value. `capacity` is the logical number of slots (index + 10 after a growth);
// the storage underneath grows geometrically, so appending costs amortised O(1).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using intArray = std::vector<int32_t>;
using boolArray = std::vector<uint8_t>;
using stringArray = std::vector<std::string>;
using byteArray = std::vector<uint8_t>;

// The largest index + 10 that a list may reach.
inline constexpr uint64_t kVectorIndexLimit = 4294967285u;

template <typename E>
class TSlotVector {
public:
    TSlotVector() { clear(); }

    bool setAt(uint32_t index, E value) {
        if (!ensureCapacity(index))
            return false;
        items[index] = std::move(value);
        if (index >= itemCount)
            itemCount = index + 1;
        return true;
    }
    bool add(E value) { return setAt(itemCount, std::move(value)); }

    // The slot's value, or the zero value beyond the last slot written.
    const E& getAt(uint32_t index) const { return index < itemCount ? items[index] : zero(); }
    uint32_t count() const { return itemCount; }
    uint32_t getCapacity() const { return capacity; }

    void clear() {
        items.clear();
        items.resize(10);
        capacity = 10;
        itemCount = 0;
    }

protected:
    bool ensureCapacity(uint32_t index) {
        if (index < capacity)
            return true;
        if (uint64_t(index) + 10 > kVectorIndexLimit)
            return false;
        items.resize(size_t(index) + 10);
        capacity = index + 10;
        return true;
    }
    static const E& zero() {
        static const E value{};
        return value;
    }

    uint32_t itemCount = 0;
    uint32_t capacity = 0;
    std::vector<E> items;
};

class TIntVector : public TSlotVector<int32_t> {
public:
    int32_t getAt(uint32_t index) const { return TSlotVector::getAt(index); }
};

class TBoolVector : public TSlotVector<uint8_t> {
public:
    bool setAt(uint32_t index, bool value) { return TSlotVector::setAt(index, value ? 1 : 0); }
    bool add(bool value) { return setAt(itemCount, value); }
    bool getAt(uint32_t index) const { return TSlotVector::getAt(index) != 0; }
};

class TByteVector : public TSlotVector<uint8_t> {
public:
    // The first count() bytes.
    byteArray toArray() const { return byteArray(items.begin(), items.begin() + itemCount); }
};

// A list of references. Ptr is the smart pointer through which the list holds its objects:
// std::shared_ptr where others may hold the same objects, std::unique_ptr where the list's
// owner owns them. Clearing or overwriting a slot only lets go of the list's hold.
template <typename Ptr>
class TVector : public TSlotVector<Ptr> {
public:
    using Object = typename Ptr::element_type;
    // The object in the slot, or none.
    Object* getAt(uint32_t index) const { return TSlotVector<Ptr>::getAt(index).get(); }
    // The slot's own pointer (empty beyond the last slot), for sharing the object.
    const Ptr& slot(uint32_t index) const { return TSlotVector<Ptr>::getAt(index); }
};

class TStrVector : public TSlotVector<std::string> {
public:
    // Adds the bytes up to the first zero byte (at most 65,536) as one string; a string that
    // holds a double quote loses its last character, as the coded files have always read.
    bool addBytes(const uint8_t* bytes, size_t length);
    bool addBytes(const byteArray& bytes) { return addBytes(bytes.data(), bytes.size()); }
    // Splits the bytes at CR LF into lines and adds each through addBytes.
    bool addLines(const uint8_t* bytes, size_t length);
    bool addLines(const byteArray& bytes) { return addLines(bytes.data(), bytes.size()); }
    // The slot's string as bytes, up to its first zero byte.
    byteArray getBytes(uint32_t index) const;
    // The non-empty strings among the first count() slots, in slot order.
    stringArray nonEmptyItems() const;
};

// The most bytes of a line that its text keeps.
inline constexpr size_t kMaxLineTextBytes = 65536;

// The text of a line's bytes as addBytes stores it, seen in place: up to its first zero byte, at
// most kMaxLineTextBytes bytes, without its last character when it holds a double quote.
std::string_view lineTextOf(const uint8_t* bytes, size_t length);

// The lines of bytes one after the other, as TStrVector::addLines splits them: a line ends before
// a CR, or before any byte that is followed by an LF, and the two bytes there are passed over.
// Each line's text is the one lineTextOf gives.
class TLineReader {
public:
    TLineReader(const uint8_t* bytes, size_t length) : bytes(bytes), length(length) {}
    // The next line's text, valid as long as the bytes are; false after the last line.
    bool next(std::string_view& text);

private:
    const uint8_t* bytes;
    size_t length;
    size_t pos = 0;
    // The next CR at or after pos and the next LF after pos, and the next zero byte and double
    // quote at or after pos, which cut a line's text; each is searched again only once the
    // reader has passed it, so that the bytes are scanned once for each, not once per line.
    size_t cr = 0;
    size_t lf = 0;
    size_t zero = 0;
    size_t quote = 0;
    bool searched = false;
};

// Hands each line's text, as TLineReader gives it, to `each`; the text lives only during the
// call. For readers that use every line once, so that a large file's lines are never all kept.
template <typename Each> void forEachLine(const uint8_t* bytes, size_t length, Each&& each) {
    TLineReader reader(bytes, length);
    std::string_view text;
    while (reader.next(text))
        each(text);
}
