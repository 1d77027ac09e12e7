#pragma once
// The serial transport seam served by an in-process bus of simulated devices. Each write() is one
// request frame; the answers come back through onReceived from the Qt event loop, after the
// device's delay, each byte when it has crossed the line at the opened line speed.
#include "platform/serial_transport.h"
#include "sim/sim_bus.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <utility>

class SimTransport : public SerialTransport {
public:
    explicit SimTransport(SimBus& bus);

    OpenFailure open(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool apply(const LineSettings& settings) override;
    bool write(const QByteArray& bytes) override;
    QStringList availablePorts(const QString& storedPort) const override;
    // Answers are handed on the moment they are due, as from a pseudo-terminal.
    ReceiveLatency receiveLatency() const override { return {false, ReceiveLatency::LowMs}; }

    // What the test can set. An empty port list is a system without serial ports.
    void setAvailablePorts(const QStringList& ports) { ports_ = ports; }
    // Terminal devices the system's list leaves out (pseudo-terminals): listed when stored.
    void setUnlistedTerminals(const QStringList& paths) { unlisted_ = paths; }
    void setPortDescriptions(const QMap<QString, QString>& descriptions) { descriptions_ = descriptions; }
    QString portDescription(const QString& port) const override { return descriptions_.value(port); }
    // Every later open fails this way until set back to OpenFailure::None.
    void setOpenFailure(OpenFailure failure) { openFailure_ = failure; }
    void setApplyResult(bool accepted) { applyResult_ = accepted; }
    // Off: answers come after the device's delay only, as if the line had no speed.
    void setWireTime(bool on) { wireTime_ = on; }
    // On: the bus hears each request at the line speed the port has then, so a device answers
    // only at its own speed, as on a real line.
    void setSpeedHeard(bool on) { speedHeard_ = on; }
    // On: a half-duplex adapter that hears its own transmission: every request comes back
    // ahead of the answers, as it went out.
    void setEcho(bool on) { echo_ = on; }
    // The echo reaches the reader this much after the request's end: a computer that falls
    // behind reads it only after it has sent the next request.
    void setEchoLateMs(int ms) { echoLateMs_ = ms; }

    // The device vanished (USB adapter pulled): the port closes and onFailure gets the text.
    void deviceGone(const QString& systemText = QStringLiteral("Input/output error"));

    // What the program did with the port.
    const LineSettings& settings() const { return settings_; } // of the last open or accepted apply
    int openCount() const { return openCount_; }
    int closeCount() const { return closeCount_; }

    SimBus& bus() { return bus_; }

private:
    void deliver(const QByteArray& piece, int generation);
    // Chunks with the time each follows the one before (the first: after the request).
    void deliverChunks(QList<std::pair<int, QByteArray>> chunks, int generation);

    SimBus& bus_;
    QObject timers_; // owns the pending deliveries, so that none outlives the transport
    QStringList ports_{QStringLiteral("SIM")};
    QStringList unlisted_;
    QMap<QString, QString> descriptions_;
    OpenFailure openFailure_ = OpenFailure::None;
    bool applyResult_ = true;
    bool wireTime_ = true;
    bool speedHeard_ = false;
    bool echo_ = false;
    int echoLateMs_ = 0;
    bool open_ = false;
    int generation_ = 0; // a delivery scheduled before the last close is dropped
    LineSettings settings_;
    int openCount_ = 0;
    int closeCount_ = 0;
};
