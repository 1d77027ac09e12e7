#pragma once
// The line speeds a device can be set to, by speed code minus one: the answer panel's speed list
// and the speeds a scan over all of them tries, in the order it tries them.
#include <QList>

inline const QList<int>& DeviceSpeeds() {
    static const QList<int> speeds{1200, 2400, 4800, 9600, 19200, 38400, 115200, 230400};
    return speeds;
}
