#pragma once
// "settings.ini" in the program's directory, the one place that reads and writes it: the port
// settings in section "Port" as the port dialog keeps them, the exchange options in "Options", the
// serial-number register's server in "Register".
// Everyone else gets and puts values through it. Every read takes the file afresh, and every key
// is written on its own, so keys written before a failed write stay written.
#include "link/exchange_options.h"
#include "link/port_settings.h"
#include "platform/ini_profile.h"
#include "register/register_settings.h"

#include <QString>

class SettingsFile {
public:
    static const QString FileName;

    // programDir ends with a separator.
    explicit SettingsFile(const QString& programDir);

    // False before the port settings are first stored (the first start).
    bool Exists() const;

    // A missing file or key, or a position that is not a whole number, reads as its default.
    PortChoice ReadPortChoice() const;
    // The port, then the positions in the order of the lists. Raises EInOutError "Unable to write
    // to <path>" when the file cannot be written.
    void WritePortChoice(const PortChoice& choice);
    // One list's position alone; raises as above.
    void WritePosition(PortList list, int position);

    // A missing file, section or key reads as off.
    ExchangeOptions ReadExchangeOptions() const;
    // Raises as above.
    void WriteExchangeOptions(const ExchangeOptions& options);

    // A missing section reads as no register; a port that is no number as the default one.
    RegisterSettings ReadRegisterSettings() const;
    // Raises as above.
    void WriteRegisterSettings(const RegisterSettings& settings);

private:
    IniProfile ini_;
};
