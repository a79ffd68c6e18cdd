#pragma once

#include <QByteArray>
#include <QFile>

// The committed word list, read from the source tree; empty when it cannot be read.
inline QByteArray WordListFile()
{
    QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/resources/wordlist.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
