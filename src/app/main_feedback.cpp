// What the status bar says when the line leaves the user guessing: a device that did not answer,
// an adapter that echoes, a stored port that was not there.
#include "app/tmain.h"
#include "session/session.h"

#include "link/exchange.h"
#include "link/line_feedback_rules.h"

#include <QStatusBar>

void TMain::wireFeedback() {
    connect(session_->Exchange, &ExchangeCycle::windowClosedSilent, this,
            [this](const SilentWindow& window) { ShowFeedback(SilentWindowText(window)); });
    connect(session_->Exchange, &ExchangeCycle::answerLooksEchoed, this,
            [this] { ShowFeedback(EchoHintText()); });
}

void TMain::ShowPortFallback(const QString& stored, const QStringList& listed) {
    if (const std::optional<QString> text = PortFallbackText(stored, listed))
        ShowFeedback(*text);
}

void TMain::ShowFeedback(const QString& text) {
    StatusBar1->showMessage(text, FeedbackMessageMs);
}
