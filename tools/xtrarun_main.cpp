#include <iostream>

#include "xtrarun.h"

int main(int argc, char** argv) {
    return xtrarun::Run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
