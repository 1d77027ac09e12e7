#pragma once
// The messages of the answer panel's writes, character for character: several end with a blank
// that belongs to the text.
#include <QString>

namespace WriteMessage {

// The poll's refusal of an address field that is no whole number of bytes ("12C" in HEX mode).
inline const QString BadInput = QStringLiteral("Некорректный ввод данных!");
inline const QString AddressEmpty = QStringLiteral("Адрес не может быть пустым");
inline const QString AddressZero = QStringLiteral("Адрес не может быть 0");
inline const QString CheckAddress = QStringLiteral("Проверьте корректность адреса ");
inline const QString NewAddressEmpty = QStringLiteral("Адрес(DEC) не может быть пустым");
inline const QString CheckNewAddress = QStringLiteral("Проверьте корректность адреса(DEC) ");
inline const QString BadSpeed = QStringLiteral("Выбрана не корректная скорость потока");
inline const QString BadAddressSpeed = QStringLiteral("Некорректный ввод данных! поля ответа: Адрес, Поток");
inline const QString AnswerAddressEmpty = QStringLiteral("Поле ответа Адрес пусто!");
inline const QString AnswerAddressZero = QStringLiteral("Поле ответа Адрес не может быть 0");
inline const QString BadAnswerAddress = QStringLiteral("Некорректный ввод данных! поле ответа: Адрес");
inline const QString AddressFieldEmpty = QStringLiteral("Поле Адрес пусто!");
inline const QString BadTime = QStringLiteral("Введите корректное время!");
inline const QString SerialEmpty = QStringLiteral("Поле ответа Серийный номер пусто!");
inline const QString SerialError = QStringLiteral("Ошибка в серийном номере.");
inline const QString WriteCancelled = QStringLiteral("Запись отменена");

// The confirmation before a number the list already holds is written again.
inline QString SerialExists(const QString& number) {
    return QStringLiteral("Устройство с серийным номером ") + number + QStringLiteral(" существует,") +
           u'\n' + QStringLiteral("Вы уверены, что хотите записать этот SN# ?");
}

} // namespace WriteMessage
