#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TCollection;
class TDatabase;
class TddfSelectEdition;
class TddfSelectNote;

// The main window's Collection menu: open, close, new, edit, delete, import
// and export of the vessel's chart collections.
class TCollectionCommands : public QObject {
    Q_OBJECT
  public:
    struct TContext {
        TDatabase& Database;
        // The collection the journal shows; its Id is empty while none is open.
        TCollection& Collection;
        // Owner of the dialogs the commands open.
        QWidget* DialogParent = nullptr;
        std::function<QString()> Admiralty;
        std::function<bool()> IsCollectionOpen;
        // Loads the journal of the collection just opened.
        std::function<void()> OpenJournal;
        // Drops the journal's rows and its filter.
        std::function<void()> CloseJournal;
        std::function<void()> UpdateView;
    };

    TCollectionCommands(const TContext& context, QObject* parent);

    void FillMenu(QMenu& menu);
    // Opening needs a connection and no open collection; closing an open
    // one; the rest work on stored collections while none is open.
    void UpdateActions(bool connected, bool collectionOpen);

  public slots:
    void mmOpenCollectionClick();
    void mmCloseCollectionClick();
    void mmNewCollectionClick();
    void mmEditCollectionClick();
    void mmDelCollectionClick();
    void mmImpCollectionClick();
    void mmExpCollectionClick();

  private:
    void CreateCollectionDropDowns();

    TContext FContext;
    QAction* mmOpenCollection = nullptr;
    QAction* mmCloseCollection = nullptr;
    QAction* mmNewCollection = nullptr;
    QAction* mmEditCollection = nullptr;
    QAction* mmDelCollection = nullptr;
    QAction* mmImpCollection = nullptr;
    QAction* mmExpCollection = nullptr;
    // The collection editor's drop-downs, one each for the run of the program.
    TddfSelectEdition* FSelectEdition = nullptr;
    TddfSelectNote* FSelectNote = nullptr;
};
