/*
 * Runs one job on several slots at once by starting this same program once per slot as a child
 * process and watching all of them from a local event loop. Each child's stdout is read as JSON
 * lines (progress, stage results, messages) and its stderr as plain messages. On a terminal every
 * slot owns one redrawn line and stderr is held until the end; otherwise results go straight to
 * the CliOutput. The loop quits when the count of running children reaches zero, and then the held
 * messages, a per-stage summary and the run's exit are written.
 */
#include "cli/slot_runner.h"

#include "cli/cli_output.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Each slot has one child. The pending buffers keep a partial line until its newline arrives, and
// exit is set once, by the first report of the child's end.
struct SlotState {
    SlotTarget target;
    std::unique_ptr<QProcess> process;
    QByteArray outPending;
    QByteArray errPending;
    QString shown; // the slot's line on a terminal, after its name
    QStringList heldMessages;
    std::optional<StationExit> exit;
};

// Output bypasses CliOutput and is flushed at once, so cursor movements and redrawn lines reach
// the terminal in order.
void writeTo(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString stageText(const QJsonObject& result) {
    QString text = QStringLiteral("%1 %2 (%3 мс)")
                       .arg(result.value("stage").toString(), result.value("result").toString())
                       .arg(qint64(result.value("duration_ms").toDouble()));
    if (const QString message = result.value("message").toString(); !message.isEmpty())
        text += QStringLiteral(" — ") + message;
    return text;
}

class SlotRun {
public:
    SlotRun(const QList<SlotTarget>& targets, CliOutput& output)
        : output_(output), terminal_(!output.Json() && ::isatty(STDOUT_FILENO) == 1) {
        for (const SlotTarget& target : targets) {
            slots_.push_back(std::make_unique<SlotState>());
            slots_.back()->target = target;
            slots_.back()->shown = QStringLiteral("запуск");
            nameWidth_ = std::max(nameWidth_, int(target.slot.size()));
        }
    }

    StationExit Run(const std::function<QStringList(const SlotTarget&)>& arguments) {
        // One initial line is printed per slot, so that redraw can later move up exactly
        // slots_.size() lines.
        if (terminal_)
            for (const auto& slot : slots_)
                writeTo(stdout, lineOf(*slot) + u'\n');
        QEventLoop loop;
        int running = 0;
        for (const auto& slot : slots_) {
            start(*slot, arguments(slot->target), loop, running);
            ++running;
        }
        // The loop runs only while a child is pending; the handlers decrement running and quit the
        // loop at zero.
        if (running > 0)
            loop.exec();
        for (const auto& slot : slots_)
            for (const QString& text : slot->heldMessages)
                output_.Message(slot->target.slot + QStringLiteral(": ") + text);
        return summarize();
    }

private:
    void start(SlotState& slot, const QStringList& arguments, QEventLoop& loop, int& running) {
        slot.process = std::make_unique<QProcess>();
        QProcess& process = *slot.process;
        // The slot's process ends with the runner however the runner ends; a runner already gone
        // before the request took hold is caught by its parent's change.
        const pid_t runner = ::getpid();
        // Runs in the child after fork. The parent-death signal is requested first, then the
        // parent id is compared with the runner's pid taken before the fork; a runner that died in
        // between makes the child exit as Internal.
        process.setChildProcessModifier([runner] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != runner)
                ::_exit(int(StationExit::Internal));
        });
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { readOut(slot, false); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] { readErr(slot, false); });
        QObject::connect(&process, &QProcess::finished, [&](int code, QProcess::ExitStatus status) {
            readOut(slot, true);
            readErr(slot, true);
            // A normal exit with a code from Ok to ResultsFile is taken as that StationExit. Any
            // other code, or a crash, becomes Internal, and a crash also gets a message.
            ended(slot,
                  status == QProcess::NormalExit && code >= 0 && code <= int(StationExit::ResultsFile)
                      ? StationExit(code)
                      : StationExit::Internal,
                  status == QProcess::NormalExit ? QString()
                                                 : QStringLiteral("Процесс слота завершился аварийно"));
            if (--running == 0)
                loop.quit();
        });
        // Only a failed start is handled here, because such a child never emits finished; other
        // errors are left to finished.
        QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            ended(slot, StationExit::Internal,
                  QStringLiteral("Процесс слота не запустился: %1").arg(slot.process->errorString()));
            if (--running == 0)
                loop.quit();
        });
        process.start(QCoreApplication::applicationFilePath(), arguments);
    }

    // Returns complete lines without their newline and keeps the rest; with all, a trailing
    // partial line is returned too. For example, pending "ab\ncd" gives ["ab"] and keeps "cd", or
    // gives ["ab", "cd"] with all.
    static QList<QByteArray> takeLines(QByteArray& pending, QIODevice& from, bool all) {
        pending += from.readAll();
        QList<QByteArray> lines;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            lines.append(pending.left(end));
            pending.remove(0, end + 1);
        }
        if (all && !pending.isEmpty())
            lines.append(std::exchange(pending, {}));
        return lines;
    }

    void readOut(SlotState& slot, bool all) {
        // readAll reads the current channel, so the channel is selected first.
        slot.process->setReadChannel(QProcess::StandardOutput);
        for (const QByteArray& line : takeLines(slot.outPending, *slot.process, all)) {
            const QJsonObject result = QJsonDocument::fromJson(line).object();
            // A line that is not a JSON object parses to an empty object and is skipped.
            if (result.isEmpty())
                continue;
            slotResult(slot, result);
        }
    }

    void readErr(SlotState& slot, bool all) {
        slot.process->setReadChannel(QProcess::StandardError);
        for (const QByteArray& line : takeLines(slot.errPending, *slot.process, all)) {
            const QString text = QString::fromUtf8(line);
            // A terminal's slot lines would be torn by messages in between: they wait for the end.
            if (terminal_)
                slot.heldMessages << text;
            else
                output_.Message(slot.target.slot + QStringLiteral(": ") + text);
        }
    }

    void slotResult(SlotState& slot, QJsonObject result) {
        // Progress is the slot's line on a terminal only: a log or a JSON reader gets the results.
        if (result.value("progress").toBool()) {
            if (!terminal_)
                return;
            const QString stage = result.value("stage").toString();
            // With a total, the progress shows counts and time left; otherwise it shows just the
            // stage name with an ellipsis.
            show(slot, result.contains("total")
                           ? StageProgressText(stage, result.value("done").toInt(), result.value("total").toInt(),
                                               qint64(result.value("left_ms").toDouble()))
                           : stage + QStringLiteral("…"));
            return;
        }
        result.insert("slot", slot.target.slot);
        // A stage result is recorded for the summary with its numeric exit. A line with no stage
        // but with a message is only shown.
        if (result.contains("stage")) {
            stages_.push_back({result.value("stage").toString(), StationExit(result.value("exit").toInt()),
                               qint64(result.value("duration_ms").toDouble())});
            show(slot, stageText(result));
        } else if (const QString message = result.value("message").toString(); !message.isEmpty()) {
            show(slot, result.value("result").toString() + QStringLiteral(" — ") + message);
        }
        if (output_.Json())
            output_.Result(result, {});
    }

    void ended(SlotState& slot, StationExit exit, const QString& message) {
        // Both finished and errorOccurred can end a slot; the first report wins.
        if (slot.exit)
            return;
        slot.exit = exit;
        QJsonObject end{
            {"command", "run"}, {"slot", slot.target.slot}, {"port", slot.target.port}, {"slot_end", true}};
        if (!message.isEmpty())
            end.insert("message", message);
        PutExit(end, exit);
        // Ok gets the done word alone; any other exit gets the error word followed by the exit's
        // name.
        QString text = (exit == StationExit::Ok ? QStringLiteral("готово") : QStringLiteral("ошибка ")) +
                       (exit == StationExit::Ok ? QString() : StationExitName(exit));
        if (!message.isEmpty())
            text += QStringLiteral(" — ") + message;
        if (terminal_) {
            // The ending first: a long message is cut at the screen's edge, never the result.
            slot.shown = text + QStringLiteral("; ") + slot.shown;
            redraw();
        } else if (output_.Json()) {
            output_.Result(end, {});
        } else {
            // Plain text output gets one line per slot end, prefixed with the slot name.
            output_.Result({}, slot.target.slot + QStringLiteral(": ") + text);
        }
    }

    void show(SlotState& slot, const QString& text) {
        if (terminal_) {
            slot.shown = text;
            redraw();
        } else if (!output_.Json()) {
            output_.Result({}, slot.target.slot + QStringLiteral(": ") + text);
        }
    }

    // One screen line whatever the message: a line that wrapped would throw off the redraw.
    QString lineOf(const SlotState& slot) const {
        QString line = slot.target.slot.leftJustified(nameWidth_) + QStringLiteral("  ") + slot.shown;
        line.replace(u'\n', u' ');
        winsize size{};
        // The terminal's width comes from TIOCGWINSZ, or is 80 when it cannot be read. The line is
        // cut one column short of it so the cursor never wraps.
        const int columns =
            ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
        return line.left(columns - 1);
    }

    // Back up over the slots' lines and draw each again, erasing what was longer.
    void redraw() {
        // With three slots this writes ESC[3A, then for each slot a carriage return, the line and
        // ESC[K. It relies on the cursor sitting just below those lines, which holding stderr
        // messages until the end keeps true.
        QString text = QStringLiteral("\x1b[%1A").arg(slots_.size());
        for (const auto& slot : slots_)
            text += u'\r' + lineOf(*slot) + QStringLiteral("\x1b[K\n");
        writeTo(stdout, text);
    }

    StationExit summarize() {
        std::vector<StationExit> exits;
        int done = 0;
        for (const auto& slot : slots_) {
            // A slot that never reported an end counts as Internal, so it is never counted as
            // done.
            exits.push_back(slot->exit.value_or(StationExit::Internal));
            done += exits.back() == StationExit::Ok ? 1 : 0;
        }
        const std::vector<StageSummary> summary = SummarizeStages(stages_);
        const StationExit exit = SlotsExit(exits);
        // JSON mode ends with one object holding the stage summary and the device counts; text
        // mode prints the same information as lines.
        if (output_.Json()) {
            QJsonArray stages;
            for (const StageSummary& stage : summary)
                stages.append(QJsonObject{{"stage", stage.stage},
                                          {"done", stage.done},
                                          {"failed", stage.failed},
                                          {"mean_ms", stage.meanMs}});
            QJsonObject result{{"command", "run"},
                               {"summary", stages},
                               {"devices", int(slots_.size())},
                               {"devices_done", done}};
            PutExit(result, exit);
            output_.Result(result, {});
            return exit;
        }
        output_.Result({}, QStringLiteral("Итог: устройств готово %1 из %2").arg(done).arg(slots_.size()));
        for (const StageSummary& stage : summary)
            output_.Result({}, QStringLiteral("  %1: готово %2, ошибок %3, в среднем %4 мс")
                                   .arg(stage.stage)
                                   .arg(stage.done)
                                   .arg(stage.failed)
                                   .arg(stage.meanMs));
        return exit;
    }

    CliOutput& output_;
    const bool terminal_;
    int nameWidth_ = 0;
    std::vector<std::unique_ptr<SlotState>> slots_;
    std::vector<SlotStageResult> stages_;
};

} // namespace

// Each child is given its own log name, derived from --log and its slot name.
StationExit RunSlots(const QString& job, int address, const QString& resultsPath,
                     const QList<SlotTarget>& targets, const CommonOptions& options, CliOutput& output) {
    SlotRun run(targets, output);
    return run.Run([&](const SlotTarget& target) {
        return SlotChildArguments(job, target, address, resultsPath, options,
                                  SlotLogFile(options.logFile, target.slot));
    });
}
