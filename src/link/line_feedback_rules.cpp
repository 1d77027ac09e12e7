/*
 * Builds the status-bar texts about a silent device, a replaced port and an echoing adapter, and
 * decides when an answer looks echoed.
 */
#include "link/line_feedback_rules.h"

#include "link/exchange_options.h"
#include "link/port_settings.h"

QString SilentWindowText(const SilentWindow& window) {
    // The address appears in decimal and again as two upper-case hex digits, so address 10 shows
    // as "10 (0Ah)".
    return QStringLiteral("Нет ответа от устройства %1 (%2h): порт %3, %4 бит/с, ожидание %5 мс. "
                          "Проверьте порт, скорость и адрес.")
        .arg(window.address)
        .arg(QString::number(window.address, 16).toUpper().rightJustified(2, QLatin1Char('0')))
        .arg(window.port)
        .arg(window.baudRate)
        .arg(window.waitMs);
}

std::optional<QString> PortFallbackText(const QString& stored, const QStringList& listed) {
    const QString taken = ChooseCommPort(stored, listed, FallbackCommPort(listed));
    // Nothing is returned when the port-choice rules keep the stored port; an empty stored name is
    // shown by a placeholder.
    if (taken == stored)
        return std::nullopt;
    return QStringLiteral("Порт %1 из настроек не найден в системе; взят %2. Другой порт можно выбрать в "
                          "«Опции → Порт...».")
        .arg(stored.isEmpty() ? QStringLiteral("(пусто)") : stored, taken);
}

bool LooksLikeEchoedAnswer(const QByteArray& answer, const QByteArray& request, bool checksumOk,
                           bool echoRemovalOn) {
    // The answer must be strictly longer than the request, so bytes that are only the echo, with
    // no answer after them, do not match.
    return !checksumOk && !echoRemovalOn && !request.isEmpty() && answer.size() > request.size() &&
           answer.startsWith(request);
}

QString EchoHintText() {
    return QStringLiteral("Ответ начинается с байтов запроса: адаптер RS-485 возвращает отправленное (эхо). "
                          "Включите «Опции → %1».")
        .arg(EchoOptionCaption);
}
