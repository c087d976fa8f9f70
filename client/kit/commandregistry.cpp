/*
 * Keeps commands in a map sorted by name and runs them behind a barrier that no exception crosses.
 * Run returns true after a failed command too, because its result tells only whether the name was
 * known.
 */
#include "commandregistry.h"

#include "dailylog.h"
#include "msgbox.h"

void CommandRegistry::Register(const QString& method, Handler handler) {
    handlers_[method] = std::move(handler);
}

bool CommandRegistry::Contains(const QString& method) const {
    return handlers_.count(method) > 0;
}

QStringList CommandRegistry::Methods() const {
    QStringList names;
    for (const auto& [name, handler] : handlers_)
        names << name;
    return names;
}

bool CommandRegistry::Run(const QString& method, const CommandContext& context) const {
    const auto found = handlers_.find(method);
    if (found == handlers_.end())
        return false;
    // The text is copied out so that the message box opens after the catch block has ended.
    QString failure;
    try {
        found->second(context);
        return true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Lỗi không xác định");
    }
    WriteLog("Lỗi khi thực hiện " + method.toStdString() + ": " + failure.toStdString());
    MsgBox(MsgDefault::Ok, failure, MsgType::Error, MsgButtons::Ok);
    return true;
}
