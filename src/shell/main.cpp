#include "shell/Startup.h"

int main(int argc, char** argv) {
    return traxel::runTraxel(argc, argv);
}
