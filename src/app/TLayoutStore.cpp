/*
 * Saves and restores a main window's frame and a data grid's columns in one named section of an
 * INI-style settings file. Save gathers the window keys under "<P>." and the grid keys under the
 * grid's own prefix into one ordered list. WriteSection then replaces only that section of the
 * file and keeps every other line. Restore reads the file through TIniFile in this order: the
 * frame, but only when both width and height are stored; then the maximized state; then the
 * focused control; and last the grid's column properties and display order. Every number read is
 * clamped to a range before use, and a value that cannot be parsed leaves the window's or column's
 * current setting.
 */
#include "app/TLayoutStore.h"

#include "platform/os/TIniFile.h"
#include "platform/os/TRegularFile.h"
#include "widgets/grid/TDataGrid.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSaveFile>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// This is the prefix of every window key, as in "<P>.Width". Grid keys take theirs from
// GridPrefix.
const QString kWindow = QStringLiteral("<P>.");

// The ranges numbers of the file are held to before use, so that a damaged
// or hand-made file cannot overflow the window's or the grid's arithmetic:
// positions and sizes as no screen arrangement exceeds them, column widths
// as no column needs more.
constexpr int kPositionLimit = 32000;
constexpr int kSizeLimit = 32000;
constexpr int kColumnWidthLimit = 10000;

using TValues = QVector<QPair<QString, QString>>;

// A grid named "Grid" gives keys beginning "Grid.<P>.Columns."; a grid with no object name uses
// "DBGridEh".
QString GridPrefix(const TDataGrid& grid) {
    const QString name =
        grid.objectName().isEmpty() ? QStringLiteral("DBGridEh") : grid.objectName();
    return name + QStringLiteral(".<P>.Columns.");
}

// Items are numbered from 1 in the file, so list item 0 becomes "<Item1>".
QString ItemKey(const QString& prefix, int item) {
    return prefix + QStringLiteral("<Item%1>").arg(item + 1);
}

// Maximized wins when both flags are set. Restore acts only on code 2.
int WindowStateCode(Qt::WindowStates state) {
    if (state & Qt::WindowMaximized)
        return 2;
    if (state & Qt::WindowMinimized)
        return 1;
    return 0;
}

QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The default value is clamped as well, so a current value already outside the range also comes
// back pulled into it.
int ReadClamped(const TIniFile& ini, const QString& section, const QString& key, int defaultValue,
                int low, int high) {
    return std::clamp(ini.ReadInteger(section, key, defaultValue), low, high);
}

// The words true and false are matched first, in any case and with blanks trimmed. Any other text
// is left to TIniFile::ReadBool with the given default.
bool ReadBool(const TIniFile& ini, const QString& section, const QString& key, bool defaultValue) {
    const QString text = ini.ReadString(section, key, QString()).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return ini.ReadBool(section, key, defaultValue);
}

// Horizontal alignment by the names of the original toolkit; the vertical
// part stays as the column has it.
QString AlignmentText(Qt::Alignment alignment) {
    // HCenter is tested before Right. Any other horizontal value, justify included, is written as
    // taLeftJustify.
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("taCenter");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("taRightJustify");
    return QStringLiteral("taLeftJustify");
}

// Text naming no known alignment returns the current alignment unchanged. A known name replaces
// only the horizontal bits: taRightJustify on AlignLeft|AlignVCenter gives
// AlignRight|AlignVCenter.
Qt::Alignment AlignmentOf(const QString& text, Qt::Alignment current) {
    Qt::Alignment horizontal;
    if (text.compare(QLatin1String("taCenter"), Qt::CaseInsensitive) == 0)
        horizontal = Qt::AlignHCenter;
    else if (text.compare(QLatin1String("taRightJustify"), Qt::CaseInsensitive) == 0)
        horizontal = Qt::AlignRight;
    else if (text.compare(QLatin1String("taLeftJustify"), Qt::CaseInsensitive) == 0)
        horizontal = Qt::AlignLeft;
    else
        return current;
    return horizontal | (current & Qt::AlignVertical_Mask);
}

// An index into this array is the numeric TColumnButtonStyle value in both directions. SaveGrid
// indexes the array with the style, and ButtonStyleOf casts the matched index back, so the order
// of names must follow the enum.
const std::array<QLatin1String, 7> kButtonStyles = {
    QLatin1String("cbsAuto"),     QLatin1String("cbsEllipsis"), QLatin1String("cbsNone"),
    QLatin1String("cbsUpDown"),   QLatin1String("cbsDropDown"), QLatin1String("cbsAltDropDown"),
    QLatin1String("cbsAltUpDown")};

// Matching ignores case, and text that matches no name keeps the current style.
TColumnButtonStyle ButtonStyleOf(const QString& text, TColumnButtonStyle current) {
    for (size_t i = 0; i < kButtonStyles.size(); ++i)
        if (text.compare(kButtonStyles.at(i), Qt::CaseInsensitive) == 0)
            return TColumnButtonStyle(i);
    return current;
}

// Colours as the original toolkit writes them: "clWindow" for the grid's own
// colour, else "$00BBGGRR".
QString ColorText(const QColor& color) {
    // An invalid QColor stands for the grid's own colour and is written as clWindow, which ColorOf
    // reads back as an invalid QColor.
    if (!color.isValid())
        return QStringLiteral("clWindow");
    // Red goes in the low byte, so red 0x12, green 0x34 and blue 0x56 give the text "$00563412".
    const uint bgr = uint(color.red()) | uint(color.green()) << 8 | uint(color.blue()) << 16;
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

QColor ColorOf(const QString& text, const QColor& current) {
    if (text.compare(QLatin1String("clWindow"), Qt::CaseInsensitive) == 0)
        return QColor();
    // The hex digits after '$' are split back with red in the low byte. Text after '$' that is no
    // hex number keeps the current colour.
    if (text.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const uint bgr = text.mid(1).toUInt(&ok, 16);
        return ok ? QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF)) : current;
    }
    // Any other text is tried as a colour name QColor understands, such as "red" or "#ff0000"; an
    // unknown name keeps the current colour.
    const QColor named(text);
    return named.isValid() ? named : current;
}

// Writes one section in place of the file's old one; the other sections and
// their lines stay as they are. A file that cannot be written keeps its old
// contents.
void WriteSection(const QString& fileName, const QString& section, const TValues& values) {
    // The new block is the header, then one key=value line per entry in the given order, then a
    // blank line.
    QStringList block{QLatin1Char('[') + section + QLatin1Char(']')};
    for (const auto& [key, value] : values)
        block << key + QLatin1Char('=') + value;
    block << QString();

    // A file that is no settings file (a pipe, a device, a folder, one beyond
    // the settings' size) is not read and not replaced.
    if (!TRegularFile::Refusal(fileName, TIniFile::kMaxFileSize).isEmpty())
        return;
    // A missing or unreadable file leaves lines empty, so the block becomes the file's only
    // content. At most kMaxFileSize bytes are read.
    QStringList lines;
    QFile old(fileName);
    if (old.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(old.read(TIniFile::kMaxFileSize)).split(QLatin1Char('\n'));
    old.close();
    // Blank lines at the end are dropped so that an appended block is set off by exactly one blank
    // line.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QStringList out;
    bool inSection = false;
    bool written = false;
    for (const QString& line : std::as_const(lines)) {
        const QString trimmed = line.trimmed();
        // A header line switches sections. Its name is compared with blanks trimmed and case
        // ignored, so "[ Main ]" matches section "main".
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            inSection = trimmed.mid(1, trimmed.size() - 2)
                            .trimmed()
                            .compare(section, Qt::CaseInsensitive) == 0;
            // The block goes in at the first matching header. The old lines of that section, and
            // of any later header with the same name, are dropped because inSection holds them
            // back.
            if (inSection && !written) {
                out << block;
                written = true;
            }
        }
        // Lines before the first header belong to no section and are kept.
        if (!inSection)
            out << line;
    }
    // With no old section, the block is appended, after one blank line when the last kept line is
    // not blank.
    if (!written) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QString();
        out << block;
    }
    // Empty lines at the end, the block's own blank line included, are removed; the join then ends
    // the file with a single line feed.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or write leaves the old contents in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.commit();
}

// Columns are written in list order. ColumnsIndex holds each list item's display place: display
// order {2,0,1} gives places "1,2,0", and an item absent from the order gives -1.
void SaveGrid(const TDataGrid& grid, TValues& values) {
    const QString prefix = GridPrefix(grid);
    const QVector<TGridColumn> columns = grid.Columns();
    const QVector<int> order = grid.ColumnOrder();
    // The display place of each column of the list, in list order.
    QStringList places;
    for (int item = 0; item < columns.size(); ++item)
        places << QString::number(order.indexOf(item));
    values.append({prefix + QStringLiteral("ColumnsIndex"), places.join(QLatin1Char(','))});
    for (int item = 0; item < columns.size(); ++item) {
        const TGridColumn& column = columns.at(item);
        const QString key = ItemKey(prefix, item);
        const QString property = key + QLatin1Char('.');
        // The item key itself holds the column's field name, which RestoreGrid uses to match the
        // stored entry to a column.
        values.append({key, column.FieldName});
        values.append({property + QStringLiteral("Alignment"), AlignmentText(column.Alignment)});
        values.append({property + QStringLiteral("AlwaysShowEditButton"),
                       BoolText(column.AlwaysShowEditButton)});
        values.append({property + QStringLiteral("AutoDropDown"), BoolText(column.AutoDropDown)});
        values.append(
            {property + QStringLiteral("AutoFitColWidth"), BoolText(column.AutoFitColWidth)});
        // The style's numeric value indexes kButtonStyles; at() throws std::out_of_range for a
        // value past the seven names.
        values.append({property + QStringLiteral("ButtonStyle"),
                       kButtonStyles.at(size_t(column.ButtonStyle))});
        values.append({property + QStringLiteral("Color"), ColorText(column.Color)});
        // A column without its own font is written with an empty value, which RestoreColumn reads
        // back as no font of its own.
        values.append(
            {property + QStringLiteral("Font"), column.Font ? column.Font->toString() : QString()});
        values.append({property + QStringLiteral("MaxWidth"), QString::number(column.MaxWidth)});
        values.append({property + QStringLiteral("MinWidth"), QString::number(column.MinWidth)});
        values.append({property + QStringLiteral("Visible"), BoolText(column.Visible)});
        values.append({property + QStringLiteral("Width"), QString::number(column.Width)});
        values.append({property + QStringLiteral("WordWrap"), BoolText(column.WordWrap)});
    }
}

// Each property starts from the column's current value, and that value stays whenever the stored
// one is missing or unreadable.
void RestoreColumn(const TIniFile& ini, const QString& section, const QString& property,
                   TGridColumn& column) {
    const auto text = [&](const QString& name) {
        return ini.ReadString(section, property + name, QString());
    };
    const auto has = [&](const QString& name) { return ini.ValueExists(section, property + name); };
    column.Alignment = AlignmentOf(text(QStringLiteral("Alignment")), column.Alignment);
    column.AlwaysShowEditButton =
        ReadBool(ini, section, property + QStringLiteral("AlwaysShowEditButton"),
                 column.AlwaysShowEditButton);
    column.AutoDropDown =
        ReadBool(ini, section, property + QStringLiteral("AutoDropDown"), column.AutoDropDown);
    column.AutoFitColWidth = ReadBool(ini, section, property + QStringLiteral("AutoFitColWidth"),
                                      column.AutoFitColWidth);
    column.ButtonStyle = ButtonStyleOf(text(QStringLiteral("ButtonStyle")), column.ButtonStyle);
    if (has(QStringLiteral("Color")))
        column.Color = ColorOf(text(QStringLiteral("Color")), column.Color);
    // Font is read only when its key exists, because an empty stored value clears the column's
    // font. A description QFont cannot parse keeps the current font.
    if (has(QStringLiteral("Font"))) {
        QFont font;
        const QString description = text(QStringLiteral("Font"));
        if (description.isEmpty())
            column.Font.reset();
        else if (font.fromString(description))
            column.Font = font;
    }
    column.MaxWidth = ReadClamped(ini, section, property + QStringLiteral("MaxWidth"),
                                  column.MaxWidth, 0, kColumnWidthLimit);
    column.MinWidth = ReadClamped(ini, section, property + QStringLiteral("MinWidth"),
                                  column.MinWidth, 0, kColumnWidthLimit);
    column.Visible = ReadBool(ini, section, property + QStringLiteral("Visible"), column.Visible);
    // A stored width of 0, or a negative one clamped to 0, is ignored, so no column is restored at
    // zero width. MinWidth and MaxWidth may still become 0.
    const int width = ReadClamped(ini, section, property + QStringLiteral("Width"), column.Width, 0,
                                  kColumnWidthLimit);
    if (width > 0)
        column.Width = width;
    column.WordWrap =
        ReadBool(ini, section, property + QStringLiteral("WordWrap"), column.WordWrap);
}

// A stored column is matched to the list by its field; without a field it
// is taken for the column at its place in the list.
void RestoreGrid(const TIniFile& ini, const QString& section, TDataGrid& grid) {
    const QString prefix = GridPrefix(grid);
    QVector<TGridColumn> columns = grid.Columns();
    // SkipEmptyParts drops empty entries, so "1,,0" gives two places, and each later place moves
    // to an earlier item.
    const QStringList places =
        ini.ReadString(section, prefix + QStringLiteral("ColumnsIndex"), QString())
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVector<QPair<int, int>> placed; // display place, item
    // Entries are scanned up to the larger of the column count and the place count, so stored
    // items beyond the current columns are still tried by field name.
    const int stored = int(std::max<qsizetype>(columns.size(), places.size()));
    for (int n = 0; n < stored; ++n) {
        const QString key = ItemKey(prefix, n);
        int item = n;
        // Without a stored field, n itself is the list index. With one, the first column whose
        // field matches, ignoring case, is used, and a field no column has skips the entry.
        if (ini.ValueExists(section, key)) {
            const QString field = ini.ReadString(section, key, QString());
            const auto found =
                std::find_if(columns.cbegin(), columns.cend(), [&](const TGridColumn& column) {
                    return column.FieldName.compare(field, Qt::CaseInsensitive) == 0;
                });
            item = found == columns.cend() ? -1 : int(found - columns.cbegin());
        }
        if (item < 0 || item >= columns.size())
            continue;
        RestoreColumn(ini, section, key + QLatin1Char('.'), columns[item]);
        // A place outside the stored list is damaged; its column goes after
        // the placed ones.
        bool ok = false;
        // The place comes from position n of ColumnsIndex. A missing, non-numeric, negative or too
        // large place leaves the column unplaced.
        const int place = n < places.size() ? places.at(n).trimmed().toInt(&ok) : -1;
        if (ok && place >= 0 && place < stored)
            placed.append({place, item});
    }
    // The columns are set before the order, which is built from list indices of these same
    // columns.
    grid.SetColumns(columns);
    if (placed.isEmpty())
        return;
    // stable_sort keeps scan order among equal places, and the contains check below keeps only the
    // first entry of an item that was matched twice.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<int> order;
    for (const auto& entry : std::as_const(placed))
        if (!order.contains(entry.second))
            order.append(entry.second);
    // Columns without a valid stored place follow in their current display order, so every column
    // the grid's order lists is kept.
    for (const int item : grid.ColumnOrder())
        if (!order.contains(item))
            order.append(item);
    grid.SetColumnOrder(order);
}

} // namespace

TLayoutStore::TLayoutStore(const QString& fileName, const QString& section)
    : FFileName(fileName), FSection(section) {}

void TLayoutStore::Save(const QMainWindow& window, const TDataGrid& grid) const {
    TValues values;
    // normalGeometry is the frame outside the maximized or minimized state. When it is invalid,
    // the current geometry is stored instead.
    const QRect frame =
        window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    // Only the focused widget's object name is stored, and Restore looks it up by that name among
    // the window's children.
    QWidget* focus = window.focusWidget();
    values.append(
        {kWindow + QStringLiteral("ActiveControl"), focus ? focus->objectName() : QString()});
    values.append({kWindow + QStringLiteral("Height"), QString::number(frame.height())});
    values.append({kWindow + QStringLiteral("Left"), QString::number(frame.left())});
    values.append(
        {kWindow + QStringLiteral("PixelsPerInch"), QString::number(window.logicalDpiY())});
    values.append({kWindow + QStringLiteral("Top"), QString::number(frame.top())});
    values.append({kWindow + QStringLiteral("Width"), QString::number(frame.width())});
    values.append({kWindow + QStringLiteral("WindowState"),
                   QString::number(WindowStateCode(window.windowState()))});
    // The grid keys follow the window keys in the same section, and WriteSection writes them in
    // this order.
    SaveGrid(grid, values);
    WriteSection(FFileName, FSection, values);
}

// The stored frame within the ranges, and no larger than the desktop's free
// area, so that a window never asks for more than the screens can show.
void TLayoutStore::RestoreGeometry(const TIniFile& ini, QMainWindow& window) const {
    const auto read = [&](const char* name, int defaultValue, int low, int high) {
        return ReadClamped(ini, FSection, kWindow + QLatin1String(name), defaultValue, low, high);
    };
    const QRect built = window.geometry();
    // A size of 0 or less in either direction, which includes a key that cannot be read, leaves
    // the window as built.
    QSize size(read("Width", 0, 0, kSizeLimit), read("Height", 0, 0, kSizeLimit));
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // A stored 5000×3000 on a 3840×2160 free desktop becomes 3840×2160. The position is only
    // clamped to ±32000, not moved onto a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableVirtualGeometry().size());
    window.setGeometry(QRect(QPoint(read("Left", built.left(), -kPositionLimit, kPositionLimit),
                                    read("Top", built.top(), -kPositionLimit, kPositionLimit)),
                             size));
}

void TLayoutStore::Restore(QMainWindow& window, TDataGrid& grid) const {
    // Nothing is restored when the file does not exist, so the window and grid keep their built
    // layout.
    if (!QFileInfo::exists(FFileName))
        return;
    const TIniFile ini(FFileName);
    const auto key = [](const char* name) { return kWindow + QLatin1String(name); };
    if (ini.ValueExists(FSection, key("Width")) && ini.ValueExists(FSection, key("Height")))
        RestoreGeometry(ini, window);
    // Only code 2 is acted on. A stored minimized state, code 1, is not restored, and code 0
    // leaves the state as it is.
    if (ini.ReadInteger(FSection, key("WindowState"), 0) == 2)
        window.setWindowState(Qt::WindowMaximized);
    const QString active = ini.ReadString(FSection, key("ActiveControl"), QString());
    // findChild searches all descendants by object name; an empty or unknown name sets no focus.
    if (QWidget* control = active.isEmpty() ? nullptr : window.findChild<QWidget*>(active))
        control->setFocus();
    RestoreGrid(ini, FSection, grid);
}
