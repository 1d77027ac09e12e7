#include "app/help_topics.h"

#include <QHash>
#include <QWidget>

namespace {

// Controls, panels and dialogs by object name. The manual request's fields lie in the left panel
// beside the command list, so they are named one by one; the serial number lies in the answer group
// and has its own page.
const QHash<QString, QString>& Topics() {
    static const QHash<QString, QString> topics{
        {"grp1", "konfigurator.poll"},
        {"EditSN", "konfigurator.serial"},
        {"BtnSNSend", "konfigurator.serial"},
        {"EditTypeDevice", "konfigurator.serial"},
        {"GroupBox1", "konfigurator.writes"},
        {"CommandPanel", "konfigurator.commands"},
        {"CheckBoxHEXCommand", "konfigurator.manual"},
        {"ComboboxCommand", "konfigurator.manual"},
        {"EditData", "konfigurator.manual"},
        {"SpeedButton1", "konfigurator.manual"},
        {"FirmwarePanel", "konfigurator.firmware"},
        {"Panel5", "konfigurator.log"},
        {"Panel4", "konfigurator.log"},
        {"ConfigForm", "konfigurator.port"},
        {"BusScanForm", "konfigurator.scan"},
        {"FormAddCmd", "konfigurator.commands"},
    };
    return topics;
}

} // namespace

QString HelpTopicFor(const QStringList& names) {
    // A dialog's page covers all of it: its groups may share a name with a panel of the window.
    if (!names.isEmpty() && Topics().contains(names.last()))
        return Topics().value(names.last());
    for (const QString& name : names) {
        if (const auto it = Topics().constFind(name); it != Topics().constEnd())
            return *it;
    }
    return {};
}

QString HelpTopicFor(const QWidget* focus) {
    QStringList names;
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        names << widget->objectName();
        if (widget->isWindow())
            break;
    }
    return HelpTopicFor(names);
}
