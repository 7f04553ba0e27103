#pragma once

#include "widgets/grid/TGridDelegate.h"

#include <QPointer>
#include <QStringList>

class QSortFilterProxyModel;
class TMemTable;

// The editor of a looked-up column: a text box whose drop-down lists the
// rows of another table (the listed fields, the width given), narrowed as
// the user types to the rows that show the text in any listed field, sorted
// by a click on a title. Choosing a row stores the row's key in the edited
// record's key field and its shown value in the edited column's field. An
// arrow at the right of the cells tells that the column offers the list.
class TLookupDelegate : public TGridDelegate {
    Q_OBJECT
  public:
    struct TLookup {
        TMemTable* Table = nullptr; // the rows listed
        QString KeyField;           // in Table: the value stored in TargetKeyField
        QString ShownField;         // in Table: the value the edited column shows
        QStringList ListFields;     // in Table: the columns of the list
        QString TargetKeyField;     // in the edited table
        int ListWidth = 600;
    };

    TLookupDelegate(const TLookup& lookup, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Narrows an editor's list to the rows showing text; returns how many.
    static int Narrow(QWidget* editor, const QString& text);
    // Chooses row (of the narrowed list) in an editor, as a click would.
    static void Choose(QWidget* editor, int row);

  private:
    TLookup FLookup;
};
