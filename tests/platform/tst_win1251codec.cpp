/*
 * Checks TWin1251Codec against Qt's windows-1251 converter in three ways: decoding each of the 256
 * bytes, an exact byte round trip, and encoding sample texts. Characters outside the code page
 * must each become one '?'. Tests that need the reference converter skip themselves when the Qt
 * build has none.
 */
#include "TTestRegistry.h"

#include "platform/text/TWin1251Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// The Windows-1251 codec, checked against the ICU converter that Qt carries.
class TWin1251CodecTest : public QObject {
    Q_OBJECT

    static QByteArray AllBytes() {
        // All 256 byte values in order, so each index equals its byte value.
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        return bytes;
    }

  private slots:
    void decodesLikeTheReferenceConverter() {
        QStringDecoder reference("windows-1251");
        if (!reference.isValid())
            QSKIP("no windows-1251 converter in this Qt build");
        const QString ours = TWin1251Codec::Decode(AllBytes());
        QCOMPARE(ours.size(), 256);
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98) // unassigned in the code page; ours keeps it as U+0098
                continue;
            // Clears any state left by the previous byte, so each byte is decoded on its own.
            reference.resetState();
            const QString expected = reference.decode(QByteArray(1, char(b)));
            QVERIFY2(ours.mid(b, 1) == expected,
                     qPrintable(QStringLiteral("byte %1").arg(b, 2, 16)));
        }
        QCOMPARE(ours.at(0x98).unicode(), char16_t(0x98));
    }

    void everyByteSurvivesDecodeAndEncode() {
        // Includes 0x98, which only round-trips because decoding keeps it as U+0098.
        QCOMPARE(TWin1251Codec::Encode(TWin1251Codec::Decode(AllBytes())), AllBytes());
    }

    void encodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("unmappedAs"); // empty: the reference converter's bytes
        QTest::newRow("ascii") << QStringLiteral("Chart 5011, edition 3") << QByteArray();
        QTest::newRow("russian") << QStringLiteral("Извещения мореплавателям №12 «Ёлка»")
                                 << QByteArray();
        QTest::newRow("ukrainian and serbian")
            << QStringLiteral("ҐґЄєІіЇїЂђЉљЊњЋћЏџ") << QByteArray();
        QTest::newRow("punctuation") << QStringLiteral("–—‘’“”„•…€‰™") << QByteArray();
        QTest::newRow("chinese") << QStringLiteral("海图") << QByteArray("??");
        QTest::newRow("greek in cyrillic") << QStringLiteral("Аα") << QByteArray("\xC0?");
        // The emoji is a surrogate pair in QString, yet it yields a single '?', giving three
        // bytes.
        QTest::newRow("outside the plane")
            << QString::fromUcs4(U"x\U0001F30Ay") << QByteArray("x?y");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void encodes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, unmappedAs);
        QByteArray expected = unmappedAs;
        // The reference is used only when no bytes are given and the text is non-empty; the empty
        // row expects empty output.
        if (expected.isEmpty() && !text.isEmpty()) {
            QStringEncoder reference("windows-1251");
            if (!reference.isValid())
                QSKIP("no windows-1251 converter in this Qt build");
            expected = reference.encode(text);
            QVERIFY(!reference.hasError());
        }
        QCOMPARE(TWin1251Codec::Encode(text), expected);
        // The round trip is checked only when nothing became '?', since '?' cannot give back the
        // original character.
        if (!unmappedAs.contains('?'))
            QCOMPARE(TWin1251Codec::Decode(TWin1251Codec::Encode(text)), text);
    }
};

VENDRA_REGISTER_TEST(TWin1251CodecTest)
#include "tst_win1251codec.moc"
