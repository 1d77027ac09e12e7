/*
 * Reads and writes the exchange options in the settings file by walking one table that pairs each
 * key name with a member pointer to its flag, so reading and writing always cover the same flags.
 */
#include "link/exchange_options.h"

#include "link/port_settings.h"
#include "platform/ini_profile.h"

namespace {

struct Key {
    const QString& name;
    bool ExchangeOptions::*flag;
};

const Key Keys[] = {
    {ExchangeOptionKeys::TimeStamps, &ExchangeOptions::timeStamps},
    {ExchangeOptionKeys::ResponseTimes, &ExchangeOptions::responseTimes},
    {ExchangeOptionKeys::Exceptions, &ExchangeOptions::exceptions},
    {ExchangeOptionKeys::Echo, &ExchangeOptions::echo},
};

} // namespace

ExchangeOptions ReadExchangeOptions(const QString& programDir) {
    const IniProfile ini(SettingsFilePath(programDir));
    ExchangeOptions options;
    // A missing key reads as 0, which leaves its flag off; any non-zero integer switches the flag
    // on.
    for (const Key& key : Keys)
        options.*key.flag = ini.ReadInteger(ExchangeOptionKeys::Section, key.name, 0) != 0;
    return options;
}

void WriteExchangeOptions(const QString& programDir, const ExchangeOptions& options) {
    IniProfile ini(SettingsFilePath(programDir));
    for (const Key& key : Keys)
        ini.WriteInteger(ExchangeOptionKeys::Section, key.name, options.*key.flag ? 1 : 0);
}
