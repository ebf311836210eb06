#include <cstdio>

int main() {
    std::puts("Lexarium: the main window is not built yet.");
    return 1;
}
