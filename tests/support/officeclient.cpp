// A stand-in for an accountant's program on an office machine, for trying an installed server by hand (the
// package's install, upgrade and removal): it reads the machine's and the account's client settings as the
// program does, logs on once and then works on.
//   zared4-office-client UNIT USER PASSWORD adduser NEW_USER NEW_PASSWORD   (as an administrator)
//   zared4-office-client UNIT USER PASSWORD work NAME VALUE SECONDS
//       saves the system variable NAME=VALUE, reads it back every second for SECONDS, then saves it again
//   zared4-office-client UNIT USER PASSWORD files   (a file through the file service: put, list, get, delete)
#include "appserverconnection.h"
#include "clientsettings.h"
#include "installationsettings.h"
#include "statements.h"
#include "twzfileclient.h"
#include "useradminclient.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr std::uint16_t kLanPort = 6262;

std::string now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

int currentYear() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_year + 1900;
}

TWzKbmMemTable sysvars() {
    TWzKbmMemTable table;
    table.SetStatement(Statements::qSysvar);
    table.SetTableName("kveth.sysvar");
    table.SetKeyFields("ma_dv2;nam;varname");
    table.ParamByName("pnam").setValue(currentYear());
    return table;
}

void save(AppServerConnection& server, const std::string& unit, const std::string& name,
          const std::string& value) {
    TWzKbmMemTable table = sysvars();
    server.open(table);
    if (table.Locate("varname", {Value(name)})) {
        table.Edit();
    } else {
        table.Append();
        table.FieldByName("ma_dv2").setValue(unit);
        table.FieldByName("nam").setValue(currentYear());
        table.FieldByName("varname").setValue(name);
    }
    table.FieldByName("varvalue").setValue(value);
    table.Post();
    server.resolve(table);
    std::cout << now() << " ghi " << name << "=" << value << std::endl;
}

std::string read(AppServerConnection& server, const std::string& name) {
    TWzKbmMemTable table = sysvars();
    server.open(table);
    return table.Locate("varname", {Value(name)}) ? table.FieldByName("varvalue").asText() : "<không có>";
}

int work(AppServerConnection& server, const std::string& unit, const std::string& name,
         const std::string& value, int seconds) {
    save(server, unit, name, value);
    int failed = 0;
    std::string last;
    for (int i = 0; i < seconds; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        try {
            last = read(server, name);
            std::cout << now() << " đọc " << name << "=" << last << std::endl;
        } catch (const std::exception& e) {
            ++failed;
            last.clear();
            std::cout << now() << " lỗi: " << e.what() << std::endl;
        }
    }
    save(server, unit, name, value + " (lần 2)");
    std::cout << now() << " xong: 1 lần đăng nhập, " << failed << " lần đọc không được, đọc cuối " << name
              << "=" << read(server, name) << std::endl;
    return last == value ? 0 : 1;
}

int files(AppServerConnection& server) {
    TWzFileClient files(server);
    const std::string name = "kiemtra.txt", content = "tệp thử của dịch vụ tệp\n";
    files.put(name, content);
    for (const auto& entry : files.list())
        std::cout << now() << " BKRM: " << entry.name << std::endl;
    const bool same = files.get(name) == content;
    files.remove(name);
    std::cout << now() << " ghi, đọc lại (" << (same ? "đúng" : "SAI") << ") và xóa " << name << std::endl;
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "Cách dùng: zared4-office-client ĐƠN_VỊ NGƯỜI_DÙNG MẬT_KHẨU adduser|work|files ...\n";
        return 2;
    }
    const std::string unit = argv[1], command = argv[4];
    try {
        const ClientSettings settings;
        const std::string address = settings.value(ClientSettings::kServerAddress).value_or("127.0.0.1");
        AppServerConnection server;
        server.connect(
            {address, kLanPort, settings.value(InstallationSettings::kWirePassPhrase).value_or("")});
        server.logon(unit, argv[2], argv[3]);
        std::cout << now() << " đăng nhập " << unit << "/" << argv[2] << " trên " << address << std::endl;
        if (command == "adduser" && argc == 7) {
            UserAdminClient(server).saveUser({"", argv[5], argv[5], false, argv[6]});
            std::cout << now() << " đã tạo người dùng " << argv[5] << std::endl;
            return 0;
        }
        if (command == "work" && argc == 8)
            return work(server, unit, argv[5], argv[6], std::stoi(argv[7]));
        if (command == "files")
            return files(server);
        std::cerr << "Lệnh không đúng: " << command << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cout << now() << " lỗi: " << e.what() << std::endl;
        return 1;
    }
}
