// ZARED4 application server daemon.
#include "localdatabase.h"

#include <iostream>

int main() {
    try {
        auto status = LocalDatabase::bringUp();
        std::cout << "zared4-server: cơ sở dữ liệu \"" << status.database << "\" sẵn sàng trên cổng " << status.port
                  << ".\n";
    } catch (const std::exception& e) {
        std::cerr << "zared4-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
