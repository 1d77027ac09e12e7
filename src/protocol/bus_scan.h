#pragma once
// The bus scan: every address of a range is asked for register 0001 at one or more line speeds,
// each with a short wait; an address that answers is then asked for its identification.
// A request goes out only when the line has been quiet, and bytes count as an address's answer
// only when they are a whole answer from that address. An answer from another address (a slow
// device answering late) or noise names an address to ask again, with a patient wait, at the end
// of the pass, after the line has had time to carry every late answer. Noise may be two answers
// that met: the addresses that were silent shortly before are asked once more the quick way, so
// that a late answer among them comes alone and names its sender.
// While it runs the scan borrows the line from the exchange, so the exchange cycle takes none of
// its answers; the loan gives back the receive handler, the line speed and the port's open state
// at the end.
#include "link/echo_filter.h"
#include "protocol/bus_scan_timing.h"
#include "protocol/identification.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class LineLoan;
class QTimer;
class ExchangeCycle;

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
    explicit BusScan(ExchangeCycle& exchange, QObject* parent = nullptr);
    ~BusScan() override;

    // Borrows the line, opens the port when it is closed (raises ECommsError as the component
    // does) and starts; does nothing when another operation holds the line. The echo of
    // half-duplex adapters is dropped when the exchange's options say the adapter echoes.
    void Start(int firstAddress, int lastAddress, const QList<int>& speeds);
    // Stops at once: nothing more is sent, and what arrives later is not taken.
    void Cancel();

    // Added to every wait, for devices slower than the scan expects.
    void SetExtraWaitMs(int ms) { extraWaitMs_ = ms > 0 ? ms : 0; }

    bool Running() const { return running_; }
    int Done() const { return done_; }
    int Total() const { return total_; }
    // An estimate from the waits of the addresses not yet asked.
    int MsLeft() const;
    // Addresses whose answers kept a wrong checksum when asked again.
    int BadChecksums() const { return badChecksums_; }
    const QList<ScanFind>& Finds() const { return finds_; }

    std::function<void()> OnProgress;
    std::function<void(const ScanFind&)> OnFound;
    std::function<void()> OnFinished;

private:
    enum class Step { Read, Ident };
    enum class Phase { Sweep, Tail, Retry };
    struct SilentAsk {
        int address;
        double sentMs;
    };
    struct Ask {
        int address = 0;
        Step step = Step::Read;
        bool patient = false;
        bool sent = false;
        double deadlineMs = 0; // the first byte of the answer is due by then
        bool noisy = false;    // bytes that were no whole answer came meanwhile
        bool again = false;    // asked a second time after a noisy window
    };

    double nowMs() const;
    ScanLine line(int baud) const;
    ScanLine line() const;
    void pump();
    void arm();
    void send();
    void received(const QByteArray& bytes);
    void takeAnswers(bool lineQuiet);
    void answerArrived(const QByteArray& answer);
    void noiseEnded(const QByteArray& bytes);
    void lineWasBusy(double quietFromMs);
    void windowClosed();
    void identEnded(const QByteArray& answer);
    void note(int address);
    void advance();
    void beginPass();
    void suspectSilentBefore(double ms);
    void nextRetry();
    void finish();

    ExchangeCycle& exchange_;
    QTimer* wait_;
    QElapsedTimer clock_;
    std::unique_ptr<LineLoan> loan_;
    bool running_ = false;
    QList<int> speeds_;
    int first_ = 1;
    int last_ = 1;
    int speedIndex_ = 0;
    Phase phase_ = Phase::Sweep;
    // The addresses the sweep asks in turn: the range, then once the suspects.
    QList<int> sweep_;
    int sweepIndex_ = 0;
    bool rechecking_ = false;
    std::optional<Ask> ask_;
    double lastSendMs_ = 0;
    double tailEndMs_ = 0;
    // The bytes since the line was last quiet that make no whole answer yet, and when the last
    // byte came.
    QByteArray pending_;
    double lastByteMs_ = -1e9;
    // Per pass: the addresses to ask again, those asked patiently, those found.
    QList<int> retries_;
    QSet<int> askedPatiently_;
    QSet<int> foundHere_;
    QList<SilentAsk> silent_;
    QList<int> suspects_;
    bool echo_ = false;
    int extraWaitMs_ = 0;
    EchoFilter echoFilter_;
    int done_ = 0;
    int total_ = 0;
    int badChecksums_ = 0;
    QList<ScanFind> finds_;
};
