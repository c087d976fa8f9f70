/*
 * Runs each registered catalogue command by its method name and checks that the modal form it
 * opens has the expected object name and caption and that no message box was asked for. The table
 * of cases is also the full list of commands, since its size is compared with the registry's.
 */
#include "cataloguecommands.h"
#include "cataloguesession.h"
#include "commandregistry.h"

class CatalogueCommands : public CatalogueSession {};

TEST_F(CatalogueCommands, EachCommandOpensItsFormWithTheMenusCaption) {
    CommandRegistry commands;
    RegisterCatalogueCommands(commands);
    struct Case {
        const char* method;
        const char* form;
        QString caption;
    };
    const std::vector<Case> cases = {
        {"act10Execute", "DMTKForm", "Danh mục tài khoản"},
        {"act11Execute", "DMHDSNForm", "Danh mục hoạt động sự nghiệp"},
        {"Action18Execute", "DMDVForm", "Danh mục đơn vị"},
        {"Action19Execute", "DMLKForm", "Danh mục loại khoản"},
        {"Action20Execute", "DMNVForm", "Danh mục nguồn vốn"},
        {"Action21Execute", "DMNKPForm", "Danh mục nguồn kinh phí"},
        {"Action24Execute", "DMKHOIForm", "Danh mục khối đơn vị"},
        {"mhDMCTClick", "DMMUCCHIFORM", "Damu mục Mục chi"},
        {"dxBarButton86Click", "DMMUCTHUFORM", "Damu mục Mục thu"},
        {"Action25Execute", "KbNkpForm", "Khai báo nguồn kinh phí"},
    };
    // A command registered without a row here fails this count.
    EXPECT_EQ(commands.Methods().size(), cases.size());
    for (const auto& c : cases) {
        QString shown, caption;
        // Set up before Run: a modal form holds the call until it is closed, so the closing must
        // already be arranged.
        whenModalShows([&](QWidget& modal) {
            shown = modal.objectName();
            caption = modal.windowTitle();
            modal.close();
        });
        MsgBoxRecorder messages;
        EXPECT_TRUE(commands.Run(c.method, CommandContext{nullptr, nullptr, "Mục menu", 1})) << c.method;
        EXPECT_EQ(shown, c.form) << c.method;
        EXPECT_EQ(caption, c.caption) << c.method;
        EXPECT_TRUE(messages.requests.empty()) << c.method;
    }
}
