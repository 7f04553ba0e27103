/*
 * Parses a filter expression into a tree of nodes and evaluates it against the records of an
 * in-memory table. The tokenizer and the recursive-descent parser build the tree once. Bind must
 * run before Matches: it resolves field names to indexes and converts each literal into the form
 * of the field it meets. Eval then reads field values as TScalar and compares them. A malformed
 * expression or an unknown field throws EError of class EDatabaseError, and an empty or blank
 * expression matches every record.
 */
#include "platform/memtable/TMemFilter.h"

#include "base/EError.h"
#include "platform/memtable/TMemValue.h"
#include "platform/memtable/TOleDate.h"
#include "platform/text/TWin1251Codec.h"

#include <QSet>
#include <cmath>
#include <vector>

namespace {

// A value as the filter compares it.
struct TScalar {
    enum class TKind { Null, Int, Float, Text };
    TKind Kind = TKind::Null;
    qint64 Int = 0;
    double Float = 0.0;
    QString Text;
    bool IsDate = false; // a Float that is a day count
    bool IsNumber() const { return Kind == TKind::Int || Kind == TKind::Float; }
    // An Int is widened to double, so whole numbers beyond 2^53 lose precision when they meet a
    // Float.
    double AsDouble() const { return Kind == TKind::Int ? double(Int) : Float; }

    static TScalar MakeInt(qint64 n) {
        TScalar s;
        s.Kind = TKind::Int;
        s.Int = n;
        return s;
    }
    static TScalar MakeFloat(double d, bool isDate = false) {
        TScalar s;
        s.Kind = TKind::Float;
        s.Float = d;
        s.IsDate = isDate;
        return s;
    }
    static TScalar MakeText(const QString& text) {
        TScalar s;
        s.Kind = TKind::Text;
        s.Text = text;
        return s;
    }
};

TScalar ScalarOfField(TFieldDataType type, const QVariant& value) {
    if (TMemValue::IsNull(value))
        return TScalar();
    switch (TMemValue::KindOf(type)) {
    case TMemValue::TKind::Text:
        return TScalar::MakeText(value.toString());
    case TMemValue::TKind::Memo:
    case TMemValue::TKind::Bytes:
        return TScalar::MakeText(TWin1251Codec::Decode(value.toByteArray()));
    case TMemValue::TKind::Integer:
        return TScalar::MakeInt(value.toLongLong());
    case TMemValue::TKind::Boolean:
        return TScalar::MakeInt(value.toBool() ? 1 : 0);
    case TMemValue::TKind::Float:
        return TScalar::MakeFloat(value.toDouble());
    case TMemValue::TKind::Extended:
        return TScalar::MakeFloat(TMemValue::ToDouble(type, value));
    case TMemValue::TKind::Date:
    case TMemValue::TKind::Time:
    case TMemValue::TKind::DateTime:
        return TScalar::MakeFloat(TMemValue::ToDouble(type, value), true);
    case TMemValue::TKind::Other:
        break;
    }
    // Values of other kinds become a Float when the variant converts to double, and text
    // otherwise.
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? TScalar::MakeFloat(d) : TScalar::MakeText(value.toString());
}

// A text read as a number (or, beside a date, as a date); Null when it is none.
TScalar TextAsNumber(const QString& text, bool asDate) {
    // Beside a date a text is first tried as a date-time and becomes a day count through TOleDate;
    // failing that, or beside other numbers, it is read as a whole number, then as a double.
    if (asDate) {
        const QDateTime dt = TMemValue::ParseDateTime(text);
        if (dt.isValid())
            return TScalar::MakeFloat(TOleDate::FromDateTime(dt), true);
    }
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Surrounding whitespace is ignored: "12" gives Int 12, " 1.5 " Float 1.5, and "abc" Null.
    const qint64 n = trimmed.toLongLong(&ok);
    if (ok)
        return TScalar::MakeInt(n);
    const double d = trimmed.toDouble(&ok);
    return ok ? TScalar::MakeFloat(d) : TScalar();
}

// Three-way comparison; false when the values cannot be compared (a null, a
// text that is no number beside a number, a NaN).
bool Compare(const TScalar& a, const TScalar& b, int& result) {
    using K = TScalar::TKind;
    // A null never compares, so every operator, <> included, is false beside a null.
    if (a.Kind == K::Null || b.Kind == K::Null)
        return false;
    if (a.Kind == K::Text && b.Kind == K::Text) {
        // Two texts compare case-sensitively by UTF-16 code units, unlike containing and field
        // names.
        result = QString::compare(a.Text, b.Text, Qt::CaseSensitive);
        return true;
    }
    // A text beside a number is converted and compared again; a text that reads as no number
    // becomes Null and so gives no result. The other side's IsDate decides whether the text is
    // tried as a date.
    if (a.Kind == K::Text)
        return Compare(TextAsNumber(a.Text, b.IsDate), b, result);
    if (b.Kind == K::Text)
        return Compare(a, TextAsNumber(b.Text, a.IsDate), result);
    // Two Ints compare exactly, without going through double.
    if (a.Kind == K::Int && b.Kind == K::Int) {
        result = a.Int < b.Int ? -1 : (a.Int > b.Int ? 1 : 0);
        return true;
    }
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    if (std::isnan(x) || std::isnan(y))
        return false;
    result = x < y ? -1 : (x > y ? 1 : 0);
    return true;
}

enum class TOp { Eq, Ne, Lt, Gt, Le, Ge };

// Turns a three-way result into the operator's outcome; e.g. Le holds for -1 and 0.
bool Holds(TOp op, int c) {
    switch (op) {
    case TOp::Eq:
        return c == 0;
    case TOp::Ne:
        return c != 0;
    case TOp::Lt:
        return c < 0;
    case TOp::Gt:
        return c > 0;
    case TOp::Le:
        return c <= 0;
    case TOp::Ge:
        return c >= 0;
    }
    return false;
}

[[noreturn]] void UnknownField(const QString& name) {
    throw EError(QStringLiteral("Field '%1' not found").arg(name),
                 QStringLiteral("EDatabaseError"));
}

// Field names match ignoring case; the first match in definition order wins, and no match throws.
int ResolveField(const QVector<TMemFieldDef>& defs, const QString& name) {
    for (int i = 0; i < defs.size(); ++i)
        if (defs.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    UnknownField(name);
}

// A field or a literal.
struct TOperand {
    bool IsField = false;
    QString Name;   // field name
    int Index = -1; // bound field index
    TFieldDataType Type = ftUnknown;
    TScalar Written;       // the literal as written
    TScalar Literal;       // the literal as compared (converted for its field)
    QString Source;        // the literal's text as written (numbers)
    bool Unusable = false; // a literal that can never compare with its field

    // Literals need no binding; a field operand takes its index and data type from the
    // definitions.
    void Bind(const QVector<TMemFieldDef>& defs) {
        if (!IsField)
            return;
        Index = ResolveField(defs, Name);
        Type = defs.at(Index).DataType;
    }
    // A field is read from each record anew; a literal gives the value PrepareFor left in Literal.
    TScalar Value(const TMemRecord& record) const {
        if (!IsField)
            return Literal;
        return ScalarOfField(Type, record.Value(Index));
    }
    // Converts this literal once into the form of the field it meets.
    void PrepareFor(const TOperand& field) {
        // Literal starts again from Written, so binding a second time starts from the literal as
        // written.
        Unusable = false;
        Literal = Written;
        // Nothing is converted between two fields or between two literals, nor for a null literal.
        if (IsField || !field.IsField || Literal.Kind == TScalar::TKind::Null)
            return;
        switch (TMemValue::KindOf(field.Type)) {
        case TMemValue::TKind::Text:
        case TMemValue::TKind::Memo:
        case TMemValue::TKind::Bytes:
            // A number beside a text field compares as the text it was written as, e.g. 007 stays
            // "007" instead of becoming 7, and true compares as "True".
            if (Literal.IsNumber())
                Literal = TScalar::MakeText(Source);
            break;
        case TMemValue::TKind::Date:
        case TMemValue::TKind::Time:
        case TMemValue::TKind::DateTime:
        case TMemValue::TKind::Integer:
        case TMemValue::TKind::Boolean:
        case TMemValue::TKind::Float:
        case TMemValue::TKind::Extended:
            // A text beside a numeric or date field is read as a number, or as a date for the date
            // kinds; e.g. "12" beside an integer field becomes 12, while "abc" marks the literal
            // Unusable and the comparison fails for every record.
            if (Literal.Kind == TScalar::TKind::Text) {
                const bool asDate = TMemValue::KindOf(field.Type) == TMemValue::TKind::Date ||
                                    TMemValue::KindOf(field.Type) == TMemValue::TKind::Time ||
                                    TMemValue::KindOf(field.Type) == TMemValue::TKind::DateTime;
                const TScalar converted = TextAsNumber(Literal.Text, asDate);
                if (converted.Kind == TScalar::TKind::Null)
                    Unusable = true;
                else
                    Literal = converted;
            }
            break;
        case TMemValue::TKind::Other:
            break;
        }
    }
};

} // namespace

// Bind runs with the table's definitions before any Eval.
struct TMemFilter::TNode {
    virtual ~TNode() = default;
    virtual void Bind(const QVector<TMemFieldDef>& defs) = 0;
    virtual bool Eval(const TMemRecord& record) const = 0;
};

namespace {

using TNodePtr = std::unique_ptr<TMemFilter::TNode>;

// The tree of a blank expression: it matches every record.
struct TAllNode : TMemFilter::TNode {
    void Bind(const QVector<TMemFieldDef>&) override {}
    bool Eval(const TMemRecord&) const override { return true; }
};

// Chains of "and" and of "or" are kept flat, so that a long chain does not
// nest deeply.
struct TAndNode : TMemFilter::TNode {
    std::vector<TNodePtr> Parts;
    void Bind(const QVector<TMemFieldDef>& defs) override {
        for (const TNodePtr& part : Parts)
            part->Bind(defs);
    }
    // Evaluation stops at the first part that fails; an or node stops at the first part that
    // holds.
    bool Eval(const TMemRecord& r) const override {
        for (const TNodePtr& part : Parts)
            if (!part->Eval(r))
                return false;
        return true;
    }
};

struct TOrNode : TMemFilter::TNode {
    std::vector<TNodePtr> Parts;
    void Bind(const QVector<TMemFieldDef>& defs) override {
        for (const TNodePtr& part : Parts)
            part->Bind(defs);
    }
    bool Eval(const TMemRecord& r) const override {
        for (const TNodePtr& part : Parts)
            if (part->Eval(r))
                return true;
        return false;
    }
};

struct TNotNode : TMemFilter::TNode {
    TNodePtr Inner;
    void Bind(const QVector<TMemFieldDef>& defs) override { Inner->Bind(defs); }
    // Not flips the outcome, so not (a = b) holds when a is null, while a <> b does not.
    bool Eval(const TMemRecord& r) const override { return !Inner->Eval(r); }
};

struct TCompareNode : TMemFilter::TNode {
    TOperand Left, Right;
    TOp Op = TOp::Eq;
    void Bind(const QVector<TMemFieldDef>& defs) override {
        Left.Bind(defs);
        Right.Bind(defs);
        // Each side is prepared against the other; only a literal beside a field changes.
        Left.PrepareFor(Right);
        Right.PrepareFor(Left);
    }
    bool Eval(const TMemRecord& r) const override {
        // An unusable literal makes the comparison false, also for <>.
        if (Left.Unusable || Right.Unusable)
            return false;
        int c = 0;
        return Compare(Left.Value(r), Right.Value(r), c) && Holds(Op, c);
    }
};

// A value as text for "containing": texts as they are, whole numbers in
// decimal; other values have no text.
bool TextOf(const TScalar& value, QString& text) {
    if (value.Kind == TScalar::TKind::Text)
        text = value.Text;
    else if (value.Kind == TScalar::TKind::Int && !value.IsDate)
        text = QString::number(value.Int);
    else
        return false;
    return true;
}

struct TContainingNode : TMemFilter::TNode {
    TOperand Left, Right;
    // No PrepareFor here: a numeric literal keeps its Int, so containing 12 matches "112" through
    // the decimal form, while a written 007 is looked for as "7".
    void Bind(const QVector<TMemFieldDef>& defs) override {
        Left.Bind(defs);
        Right.Bind(defs);
    }
    bool Eval(const TMemRecord& r) const override {
        QString whole, part;
        // Both sides must have text; the search ignores case, and an empty part is found in any
        // text.
        return TextOf(Left.Value(r), whole) && TextOf(Right.Value(r), part) &&
               whole.contains(part, Qt::CaseInsensitive);
    }
};

struct TIsNullNode : TMemFilter::TNode {
    TOperand Operand;
    void Bind(const QVector<TMemFieldDef>& defs) override { Operand.Bind(defs); }
    bool Eval(const TMemRecord& r) const override {
        // A field or literal counts when it reads as Null, so null on its own always does.
        return Operand.Value(r).Kind == TScalar::TKind::Null;
    }
};

struct TTruthNode : TMemFilter::TNode {
    TOperand Operand;
    void Bind(const QVector<TMemFieldDef>& defs) override { Operand.Bind(defs); }
    bool Eval(const TMemRecord& r) const override {
        // A lone operand holds when it is a non-zero number; texts and nulls never hold, and true,
        // being 1, does.
        const TScalar v = Operand.Value(r);
        return v.IsNumber() && v.AsDouble() != 0.0;
    }
};

struct TInNode : TMemFilter::TNode {
    TOperand Left;
    std::vector<TOperand> Items;
    // Fast paths: a text field against quoted texts, an integer field against
    // whole numbers.
    bool UseTexts = false;
    bool UseInts = false;
    QSet<QString> Texts;
    QSet<qint64> Ints;

    // Every item is prepared against the left operand; any field item or unusable literal rules
    // out both fast paths.
    void Bind(const QVector<TMemFieldDef>& defs) override {
        Left.Bind(defs);
        UseTexts = UseInts = false;
        Texts.clear();
        Ints.clear();
        bool allText = true;
        bool allInt = true;
        for (TOperand& item : Items) {
            item.Bind(defs);
            item.PrepareFor(Left);
            if (item.IsField || item.Unusable) {
                allText = allInt = false;
                continue;
            }
            allText = allText && item.Literal.Kind == TScalar::TKind::Text;
            allInt = allInt && item.Literal.Kind == TScalar::TKind::Int;
        }
        // A literal on the left gets no fast path and is compared item by item.
        if (!Left.IsField)
            return;
        const TMemValue::TKind kind = TMemValue::KindOf(Left.Type);
        // The text path needs a Text field and items that are all texts, which includes numbers
        // turned into their written text by PrepareFor.
        if (allText && kind == TMemValue::TKind::Text) {
            UseTexts = true;
            for (const TOperand& item : Items)
                Texts.insert(item.Literal.Text);
        } else if (allInt &&
                   (kind == TMemValue::TKind::Integer || kind == TMemValue::TKind::Boolean)) {
            UseInts = true;
            for (const TOperand& item : Items)
                Ints.insert(item.Literal.Int);
        }
    }
    bool Eval(const TMemRecord& r) const override {
        if (UseTexts || UseInts) {
            // The fast paths look the stored value up in the set directly; a null never matches.
            const QVariant value = r.Value(Left.Index);
            if (TMemValue::IsNull(value))
                return false;
            if (UseTexts)
                return Texts.contains(value.toString());
            return Ints.contains(TMemValue::ToLargeInt(Left.Type, value));
        }
        const TScalar left = Left.Value(r);
        for (const TOperand& item : Items) {
            // An unusable item is skipped, while the other items can still match.
            if (item.Unusable)
                continue;
            int c = 0;
            // A match needs an exact three-way equality; an item that cannot be compared is passed
            // over.
            if (Compare(left, item.Value(r), c) && c == 0)
                return true;
        }
        return false;
    }
};

// Tokens and the recursive-descent parser.
struct TToken {
    // End is always the last token; QuotedName comes from a bracketed or double-quoted name; Pos
    // is the 0-based start in the expression.
    enum class TType { End, Name, QuotedName, Text, Number, Op, LParen, RParen, Comma };
    TType Type = TType::End;
    QString Text;
    int Pos = 0;
};

class TParser {
  public:
    // The whole expression is tokenized at construction, so a lexical error throws before any
    // parsing.
    explicit TParser(const QString& expression) : FText(expression) { Tokenize(); }

    TNodePtr Parse() {
        TNodePtr root = ParseOr();
        // A complete or-expression must use up every token; e.g. in a = 1 ) parsing fails at the
        // ")".
        if (Peek().Type != TToken::TType::End)
            Fail(Peek().Pos, QStringLiteral("unexpected \"%1\"").arg(Peek().Text));
        return root;
    }

  private:
    [[noreturn]] void Fail(int pos, const QString& reason) const {
        // Positions are reported 1-based.
        throw EError(QStringLiteral("Filter expression \"%1\" is malformed at position %2: %3")
                         .arg(FText)
                         .arg(pos + 1)
                         .arg(reason),
                     QStringLiteral("EDatabaseError"));
    }

    static bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool IsNamePart(QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    }

    void Tokenize() {
        const int n = int(FText.size());
        int i = 0;
        while (i < n) {
            const QChar c = FText.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            TToken token;
            token.Pos = i;
            // In quoted text a doubled quote stands for one quote, e.g. 'it''s' gives it's.
            if (c == QLatin1Char('\'')) {
                QString value;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (FText.at(i) == QLatin1Char('\'')) {
                        if (i + 1 < n && FText.at(i + 1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    value += FText.at(i++);
                }
                if (!closed)
                    Fail(token.Pos, QStringLiteral("missing closing quote"));
                token.Type = TToken::TType::Text;
                token.Text = value;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                // Bracketed and double-quoted names end at the first closing mark, with no
                // escapes, and may hold spaces.
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                const int end = int(FText.indexOf(close, i + 1));
                if (end < 0)
                    Fail(token.Pos, QStringLiteral("missing closing %1").arg(close));
                token.Type = TToken::TType::QuotedName;
                token.Text = FText.mid(i + 1, end - i - 1);
                if (token.Text.trimmed().isEmpty())
                    Fail(token.Pos, QStringLiteral("empty field name"));
                i = end + 1;
            } else if (c.isDigit() ||
                       ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) &&
                        i + 1 < n &&
                        (FText.at(i + 1).isDigit() || FText.at(i + 1) == QLatin1Char('.')))) {
                // A sign or a point opens a number only when a digit or point follows, so -5, +.5
                // and .5 are numbers while a lone - is an error.
                int j = i + 1;
                while (j < n && (FText.at(j).isDigit() || FText.at(j) == QLatin1Char('.')))
                    ++j;
                // An e starts an exponent only when digits follow it, after an optional sign;
                // otherwise the number ends before the e, e.g. 2e gives the number 2 and then the
                // name e.
                if (j < n && (FText.at(j) == QLatin1Char('e') || FText.at(j) == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n &&
                        (FText.at(k) == QLatin1Char('-') || FText.at(k) == QLatin1Char('+')))
                        ++k;
                    if (k < n && FText.at(k).isDigit()) {
                        j = k;
                        while (j < n && FText.at(j).isDigit())
                            ++j;
                    }
                }
                token.Type = TToken::TType::Number;
                token.Text = FText.mid(i, j - i);
                bool ok = false;
                // Runs of digits and points such as 1.2.3 pass the scan but fail here.
                token.Text.toDouble(&ok);
                if (!ok)
                    Fail(token.Pos, QStringLiteral("bad number \"%1\"").arg(token.Text));
                i = j;
            } else if (IsNameStart(c)) {
                int j = i + 1;
                // Names may hold letters, digits, underscores and $, but begin with a letter or an
                // underscore.
                while (j < n && IsNamePart(FText.at(j)))
                    ++j;
                token.Type = TToken::TType::Name;
                token.Text = FText.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('(')) {
                token.Type = TToken::TType::LParen;
                token.Text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                token.Type = TToken::TType::RParen;
                token.Text = c;
                ++i;
            } else if (c == QLatin1Char(',')) {
                token.Type = TToken::TType::Comma;
                token.Text = c;
                ++i;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                       c == QLatin1Char('!')) {
                // Two-character operators are tried first, so <= is one token; a lone ! is an
                // error, while =, < and > stand alone.
                const QString two = FText.mid(i, 2);
                if (two == QLatin1String("<>") || two == QLatin1String("<=") ||
                    two == QLatin1String(">=") || two == QLatin1String("!=")) {
                    token.Text = two;
                    i += 2;
                } else if (c == QLatin1Char('!')) {
                    Fail(i, QStringLiteral("unexpected \"!\""));
                } else {
                    token.Text = c;
                    ++i;
                }
                token.Type = TToken::TType::Op;
            } else {
                Fail(i, QStringLiteral("unexpected \"%1\"").arg(c));
            }
            FTokens.push_back(token);
        }
        // The End token sits at the expression's length, so an error there reports the position
        // just past the last character.
        TToken end;
        end.Pos = n;
        end.Text = QStringLiteral("end of expression");
        FTokens.push_back(end);
    }

    const TToken& Peek() const { return FTokens.at(FIndex); }
    // Take never moves past End, so reading beyond the last token keeps returning End.
    const TToken& Take() { return FTokens.at(FIndex < FTokens.size() - 1 ? FIndex++ : FIndex); }
    bool IsKeyword(const TToken& t, const char* word) const {
        return t.Type == TToken::TType::Name &&
               t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsReserved(const TToken& t) const {
        // An unquoted name equal to one of these words, in any case, cannot stand as a field name;
        // true, false and null are taken as literals before this check.
        for (const char* w : {"and", "or", "not", "in", "is", "null", "true", "false"})
            if (IsKeyword(t, w))
                return true;
        return false;
    }

    TNodePtr ParseOr() {
        // Or binds looser than and; e.g. a = 1 or b = 2 and c = 3 parses as a = 1 or (b = 2 and c
        // = 3).
        TNodePtr first = ParseAnd();
        if (!IsKeyword(Peek(), "or"))
            return first;
        auto node = std::make_unique<TOrNode>();
        node->Parts.push_back(std::move(first));
        while (IsKeyword(Peek(), "or")) {
            Take();
            node->Parts.push_back(ParseAnd());
        }
        return node;
    }

    TNodePtr ParseAnd() {
        TNodePtr first = ParseNot();
        if (!IsKeyword(Peek(), "and"))
            return first;
        auto node = std::make_unique<TAndNode>();
        node->Parts.push_back(std::move(first));
        while (IsKeyword(Peek(), "and")) {
            Take();
            node->Parts.push_back(ParseNot());
        }
        return node;
    }

    TNodePtr ParseNot() {
        // Nesting is bounded so that no expression can exhaust the stack.
        struct TDepth {
            int& Value;
            explicit TDepth(int& value) : Value(++value) {}
            ~TDepth() { --Value; }
        } depth(FDepth);
        // Each not and each opening parenthesis passes through ParseNot, so kMaxDepth, 256, bounds
        // their nesting; the guard counts down again on return and on throw.
        if (FDepth > kMaxDepth)
            Fail(Peek().Pos, QStringLiteral("nested too deeply"));
        if (IsKeyword(Peek(), "not")) {
            Take();
            auto node = std::make_unique<TNotNode>();
            // Not applies to the next not, parenthesis or condition only, so not a = 1 and b = 2
            // negates just a = 1.
            node->Inner = ParseNot();
            return node;
        }
        if (Peek().Type == TToken::TType::LParen) {
            Take();
            TNodePtr inner = ParseOr();
            if (Peek().Type != TToken::TType::RParen)
                Fail(Peek().Pos, QStringLiteral("\")\" expected"));
            Take();
            return inner;
        }
        return ParseCondition();
    }

    TOperand ParseOperand() {
        const TToken& t = Take();
        TOperand operand = ParseOperandAs(t);
        // Literal starts equal to Written; PrepareFor recomputes it at Bind.
        operand.Literal = operand.Written;
        return operand;
    }

    TOperand ParseOperandAs(const TToken& t) {
        TOperand operand;
        switch (t.Type) {
        case TToken::TType::Text:
            operand.Written = TScalar::MakeText(t.Text);
            return operand;
        case TToken::TType::Number: {
            operand.Source = t.Text;
            bool ok = false;
            const qint64 n = t.Text.toLongLong(&ok);
            // Whole numbers that fit in qint64 become Int; others, such as 1.5, 1e3 or
            // 99999999999999999999, become Float.
            operand.Written = ok ? TScalar::MakeInt(n) : TScalar::MakeFloat(t.Text.toDouble());
            return operand;
        }
        case TToken::TType::QuotedName:
            operand.IsField = true;
            operand.Name = t.Text;
            return operand;
        case TToken::TType::Name:
            if (IsKeyword(t, "true") || IsKeyword(t, "false")) {
                operand.Written = TScalar::MakeInt(IsKeyword(t, "true") ? 1 : 0);
                // Source gives true and false a text form for comparison with text fields.
                operand.Source =
                    operand.Written.Int ? QStringLiteral("True") : QStringLiteral("False");
                return operand;
            }
            // Null leaves Written as Null, so a comparison with it is always false; is null tests
            // for null instead.
            if (IsKeyword(t, "null"))
                return operand; // a null literal
            if (IsReserved(t))
                Fail(t.Pos, QStringLiteral("\"%1\" cannot stand here").arg(t.Text));
            operand.IsField = true;
            operand.Name = t.Text;
            return operand;
        default:
            Fail(t.Pos, QStringLiteral("a field or a value expected, found \"%1\"").arg(t.Text));
        }
    }

    TNodePtr ParseCondition() {
        TOperand left = ParseOperand();
        const TToken& next = Peek();
        // After the first operand the next token picks the condition: an operator, containing, is
        // [not] null, [not] in a list, or nothing, which makes a truth test.
        if (next.Type == TToken::TType::Op) {
            const QString op = Take().Text;
            auto node = std::make_unique<TCompareNode>();
            // The tokenizer makes only =, <, >, <=, >=, <> and !=, so the last two both land on
            // Ne.
            node->Op = op == QLatin1String("=")    ? TOp::Eq
                       : op == QLatin1String("<")  ? TOp::Lt
                       : op == QLatin1String(">")  ? TOp::Gt
                       : op == QLatin1String("<=") ? TOp::Le
                       : op == QLatin1String(">=") ? TOp::Ge
                                                   : TOp::Ne;
            node->Left = std::move(left);
            node->Right = ParseOperand();
            return node;
        }
        if (IsKeyword(next, "containing")) {
            Take();
            auto node = std::make_unique<TContainingNode>();
            node->Left = std::move(left);
            node->Right = ParseOperand();
            return node;
        }
        if (IsKeyword(next, "is")) {
            Take();
            const bool negated = IsKeyword(Peek(), "not");
            if (negated)
                Take();
            // Is must be followed by null, after an optional not; is not null becomes a not over
            // the null test.
            if (!IsKeyword(Peek(), "null"))
                Fail(Peek().Pos, QStringLiteral("\"null\" expected"));
            Take();
            auto node = std::make_unique<TIsNullNode>();
            node->Operand = std::move(left);
            if (!negated)
                return node;
            auto notNode = std::make_unique<TNotNode>();
            notNode->Inner = std::move(node);
            return notNode;
        }
        bool negated = false;
        // Not counts here only when in follows; since next is not End, the token after it exists.
        if (IsKeyword(next, "not") && IsKeyword(FTokens.at(FIndex + 1), "in")) {
            Take();
            negated = true;
        }
        if (IsKeyword(Peek(), "in")) {
            Take();
            if (Peek().Type != TToken::TType::LParen)
                Fail(Peek().Pos, QStringLiteral("\"(\" expected"));
            Take();
            auto node = std::make_unique<TInNode>();
            node->Left = std::move(left);
            // The list needs at least one item, and its items may be fields or literals; an empty
            // list fails at the ")".
            for (;;) {
                node->Items.push_back(ParseOperand());
                if (Peek().Type == TToken::TType::Comma) {
                    Take();
                    continue;
                }
                if (Peek().Type != TToken::TType::RParen)
                    Fail(Peek().Pos, QStringLiteral("\",\" or \")\" expected"));
                Take();
                break;
            }
            if (!negated)
                return node;
            auto notNode = std::make_unique<TNotNode>();
            notNode->Inner = std::move(node);
            return notNode;
        }
        // A lone operand, e.g. [Active] or true, becomes a truth test.
        auto node = std::make_unique<TTruthNode>();
        node->Operand = std::move(left);
        return node;
    }

    static constexpr int kMaxDepth = 256;
    QString FText;
    std::vector<TToken> FTokens;
    size_t FIndex = 0;
    int FDepth = 0;
};

} // namespace

TMemFilter::TMemFilter(const QString& expression) : FExpression(expression) {
    // A blank expression gets the match-all node instead of a parse, which would fail on it.
    if (expression.trimmed().isEmpty())
        FRoot = std::make_unique<TAllNode>();
    else
        FRoot = TParser(expression).Parse();
}

TMemFilter::~TMemFilter() = default;

bool TMemFilter::IsEmpty() const {
    // Emptiness is judged from the text, the same test the constructor uses to choose the node.
    return FExpression.trimmed().isEmpty();
}

void TMemFilter::Bind(const QVector<TMemFieldDef>& defs) {
    // Resolves names, throwing on an unknown one, and converts literals; it must run before
    // Matches, and the stored indexes and conversions come from these definitions.
    FRoot->Bind(defs);
}

bool TMemFilter::Matches(const TMemRecord& record) const {
    return FRoot->Eval(record);
}
