#pragma once
// A fixture for tests of files: a folder of their own, raw bytes in and out, and the text of the
// error a file operation raised.
#include "platform/errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TempDirTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    void writeRaw(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readRaw(const QString& name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The text of the error raised by fn, or an empty text when it raised none.
    template <typename Fn> static QString errorOf(Fn fn) {
        try {
            fn();
        } catch (const PlatformError& e) {
            return e.text();
        }
        return {};
    }

    QTemporaryDir dir_;
};
