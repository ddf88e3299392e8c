// Checks our iconv-based GB18030 codec against Qt's own converter (ICU), so the two text paths
// of the program agree on every character that reaches a file or the device.

#include "base/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

class CodecQtTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the data rows; if this Qt build cannot decode GB18030, QSKIP skips every
    // test of the class.
    void initTestCase() {
        QStringDecoder probe("GB18030");
        if (!probe.isValid()) QSKIP("this Qt has no GB18030 converter");
    }

    // The rows cover ASCII, two-byte Chinese and full-width forms, and characters that take four
    // GB18030 bytes (Latin-1 letters, CJK Extension B, emoji), plus the empty string.
    void agreesWithQt_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("PID0051 NEC 38kHz");
        QTest::newRow("chinese") << QStringLiteral("引导码");
        QTest::newRow("mixed") << QStringLiteral("电视机 TV-1 开/关");
        QTest::newRow("full-width") << QStringLiteral("（音量＋）");
        QTest::newRow("latin-1") << QStringLiteral("Café ÿ ×");
        QTest::newRow("euro") << QStringLiteral("€100");
        QTest::newRow("cjk-ext-b") << QString::fromUcs4(U"\U00020000\U0002A6D6");
        QTest::newRow("emoji") << QString::fromUcs4(U"key \U0001F600");
        QTest::newRow("cyrillic-greek") << QStringLiteral("Пульт Ωμέγα");
        QTest::newRow("empty") << QString();
    }

    void agreesWithQt() {
        QFETCH(QString, text);
        QStringEncoder encoder("GB18030");
        QStringDecoder decoder("GB18030");

        // Qt's encoder is the reference, so hasError must stay false before our bytes are compared
        // with it.
        const QByteArray qtBytes = encoder.encode(text);
        QVERIFY(!encoder.hasError());
        // toStdString yields UTF-8, which is the form utf8ToGb takes.
        const std::string ours = ir::base::utf8ToGb(text.toStdString());
        QCOMPARE(QByteArray::fromStdString(ours), qtBytes);

        // Our decoder has to agree with Qt's on the same bytes, and Qt's result must equal the
        // input, so both directions round-trip without loss.
        const QString qtText = decoder.decode(qtBytes);
        QVERIFY(!decoder.hasError());
        QCOMPARE(QString::fromStdString(ir::base::gbToUtf8(ours)), qtText);
        QCOMPARE(qtText, text);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(CodecQtTest)
#include "codec_qt_test.moc"
