// ZARED4 desktop client. On a single machine it keeps its own PostgreSQL cluster in the data folder.
#include "localdatabase.h"

#include <iostream>

int main() {
    try {
        auto status = LocalDatabase::bringUp();
        std::cout << "ZARED4: máy chủ dữ liệu cục bộ đang chạy (cổng " << status.port << ", thư mục "
                  << status.dataDir << "); cơ sở dữ liệu \"" << status.database << "\" đã sẵn sàng";
        if (status.scriptsApplied > 0) std::cout << " (áp dụng " << status.scriptsApplied << " tệp cấu trúc)";
        std::cout << ".\n";
    } catch (const std::exception& e) {
        std::cerr << "ZARED4: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
