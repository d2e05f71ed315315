#include <cstdio>

int main() {
    std::puts("traxel-cli");
    return 0;
}
