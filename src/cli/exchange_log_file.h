#pragma once
// The exchange log written to a file as its lines come, in the form the window saves its log in
// (UTF-8, one line each): appended, so one file can hold a whole shift, and each line flushed,
// so a killed process leaves every line it logged.
#include <QFile>
#include <QObject>

class ExchangeCycle;

class ExchangeLogFile : public QObject {
    Q_OBJECT
public:
    // Raises EInOutError "Cannot create file: <path>" when the file cannot be opened.
    ExchangeLogFile(const QString& path, ExchangeCycle& exchange, QObject* parent = nullptr);

private:
    void append(const QString& line);

    QFile file_;
};
