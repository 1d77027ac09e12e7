// What the status bar says when the line leaves the user guessing: a device that did not answer,
// an adapter that echoes, a stored port that was not there.
#include "app/tmain.h"
#include "session/session.h"

#include "link/exchange.h"
#include "link/line_feedback_rules.h"
#include "register/in_doubt_text.h"
#include "register/register_link.h"

#include <QLabel>
#include <QStatusBar>
#include <utility>

void TMain::wireFeedback() {
    connect(session_->Exchange, &ExchangeCycle::windowClosedSilent, this, [this](const SilentWindow& window) {
        silenceShown_ = SilentWindowText(window);
        ShowFeedback(silenceShown_);
    });
    // An answer makes the word on an earlier silence stale: the line and the port do answer.
    connect(session_->Exchange, &ExchangeCycle::answerEnded, this, [this] {
        if (!silenceShown_.isEmpty() && StatusBar1->currentMessage() == silenceShown_)
            StatusBar1->clearMessage();
        silenceShown_.clear();
    });
    connect(session_->Exchange, &ExchangeCycle::answerLooksEchoed, this,
            [this] { ShowFeedback(EchoHintText()); });
    // A number given without the register's server, or a number named as given twice, is news
    // the technician must not miss in a long log.
    connect(session_, &Session::registerNoted, this, [this](const QString& note) { ShowFeedback(note); });
    // Numbers in doubt stay in sight until a poll of their device settles them.
    connect(session_, &Session::registerInDoubtChanged, this, [this] {
        const QList<RegisterEntry> inDoubt =
            session_->Register() ? session_->Register()->InDoubt() : QList<RegisterEntry>{};
        LabelInDoubt->setText(InDoubtText(inDoubt));
        LabelInDoubt->setToolTip(InDoubtToolTip(inDoubt));
        LabelInDoubt->setVisible(!inDoubt.isEmpty());
    });
}

void TMain::ShowPortFallback(const QString& stored, const QStringList& listed) {
    if (const std::optional<QString> text = PortFallbackText(stored, listed))
        ShowFeedback(*text);
}

void TMain::ShowFeedback(const QString& text) {
    // A word from the start-up order waits for the window: a message shown before the status bar's
    // panels are would be drawn over them once they appear.
    if (!shown_) {
        pendingFeedback_ = text;
        return;
    }
    StatusBar1->showMessage(text, FeedbackMessageMs);
}

void TMain::ShowPendingFeedback() {
    if (!pendingFeedback_.isEmpty())
        ShowFeedback(std::exchange(pendingFeedback_, QString()));
}
