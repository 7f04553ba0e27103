// Walking all matches of a text with TRegex::SearchNext: the same matches as
// searching on from the end of each, empty matches stepped over whole
// characters.

#include "TTestRegistry.h"

#include "platform/regex/TRegex.h"

#include <QTest>

namespace {

QStringList AllBySearch(const TRegex& regex, const QByteArray& subject) {
    QStringList found;
    for (TRegex::TMatch m = regex.Search(subject, 0); m.Found; m = regex.Search(subject, m.End))
        found << m.Group(0);
    return found;
}

QStringList AllBySearchNext(const TRegex& regex, const QByteArray& subject) {
    QStringList found;
    for (TRegex::TMatch m = regex.Search(subject, 0); m.Found; m = regex.SearchNext(subject, m))
        found << m.Group(0) + QLatin1Char('@') + QString::number(m.Start);
    return found;
}

} // namespace

class TRegexWalkTest : public QObject {
    Q_OBJECT

  private slots:
    void sameAsSearch() {
        const TRegex regex(QStringLiteral("[0-9]{2}[а-я]*\\|"));
        const QByteArray subject = QStringLiteral("x12ая|34|й56б|78").toUtf8();
        QStringList plain;
        for (const QString& match : AllBySearchNext(regex, subject))
            plain << match.section(QLatin1Char('@'), 0, 0);
        QCOMPARE(plain, AllBySearch(regex, subject));
        QCOMPARE(plain, QStringList({"12ая|", "34|", "56б|"}));
    }

    // An empty match moves on by one character, two bytes for "я".
    void emptyMatches() {
        const TRegex regex(QStringLiteral("x*"));
        const QByteArray subject = QStringLiteral("яx").toUtf8();
        QCOMPARE(AllBySearchNext(regex, subject), QStringList({"@0", "x@2", "@3"}));
    }
};

VENDRA_REGISTER_TEST(TRegexWalkTest)

#include "tst_regexwalk.moc"
