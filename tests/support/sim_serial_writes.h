#pragma once
// The serial numbers a simulator's devices took, read from its request log (SimProcess's
// loggedRequests): every serial-number write a device accepts — whole, its checksum right, its
// key the family's — by the bus address it was sent to, in the order received.
#include <QStringList>
#include <map>
#include <vector>

std::map<int, std::vector<int>> SerialWritesByAddress(const QStringList& loggedRequests);
