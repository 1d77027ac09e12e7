#pragma once
// The bus scan: every address of a range is asked for register 0001 at one or more line speeds,
// each with its own short wait; an address that answers is then asked for its identification.
// While it runs the scan owns the port's receive event, so the exchange cycle takes none of its
// answers; the handler, the line speed and the port's open state are given back at the end.
#include "protocol/identification.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>

class TComm32;
class TTimer;

struct ScanFind {
    int address = 0;
    int baud = 0;
    // Set when the identification answer came with a right checksum.
    bool identified = false;
    Identification ident;
};

class BusScan : public QObject {
    Q_OBJECT
public:
    explicit BusScan(TComm32& comm, QObject* parent = nullptr);
    ~BusScan() override;

    // Opens the port when it is closed (raises ECommsError as the component does) and starts.
    void Start(int firstAddress, int lastAddress, const QList<int>& speeds);
    // Stops at once: nothing more is sent, and what arrives later is not taken.
    void Cancel();

    // A half-duplex adapter hands each request back ahead of its answer: those bytes are dropped.
    void SetEcho(bool on) { echo_ = on; }

    bool Running() const { return running_; }
    int Done() const { return done_; }
    int Total() const { return total_; }
    // An estimate from the waits of the addresses not yet asked.
    int MsLeft() const;
    int BadChecksums() const { return badChecksums_; }
    const QList<ScanFind>& Finds() const { return finds_; }

    std::function<void()> OnProgress;
    std::function<void(const ScanFind&)> OnFound;
    std::function<void()> OnFinished;

private:
    enum class Step { Read, Ident };

    void askNext();
    void send(const QByteArray& request, int answerBytes);
    void received(const QByteArray& bytes);
    bool complete() const;
    void judge();
    void judgeRead(bool checksumOk);
    void judgeIdent(bool checksumOk);
    void advance();
    void finish();
    int waitMs(int baud, int requestBytes, int answerBytes) const;

    TComm32& comm_;
    TTimer* wait_;
    std::function<void(const QByteArray&)> savedReceive_;
    bool running_ = false;
    bool openedPort_ = false;
    int savedBaud_ = 0;
    QList<int> speeds_;
    int first_ = 1;
    int last_ = 1;
    int speedIndex_ = 0;
    int address_ = 1;
    Step step_ = Step::Read;
    bool extended_ = false;
    QByteArray rx_;
    bool echo_ = false;
    QByteArray pendingEcho_;
    QByteArray heldEcho_;
    int done_ = 0;
    int total_ = 0;
    int badChecksums_ = 0;
    QList<ScanFind> finds_;
};
