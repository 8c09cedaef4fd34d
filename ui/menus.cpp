#include "ui/menus.h"

#include <string>

#include "history.h"
#include "resource.h"

namespace {

// Undo and Redo name the step they would take: "&Undo Delete Entry\tCtrl+Z"; greyed with the
// plain text when there is none, and "Can't Undo" after a step too big for the history's bounds.
void SetUndoItems(HMENU menu)
{
    const History* history = app.history;
    const bool canUndo = HistoryCanUndo(history);
    const bool canRedo = HistoryCanRedo(history);
    std::string undo = "&Undo\tCtrl+Z";
    if (canUndo)
        undo = std::string("&Undo ") + HistoryUndoLabel(history) + "\tCtrl+Z";
    else if (HistoryCannotUndoLastStep(history))
        undo = "Can't Undo";
    const std::string redo =
        canRedo ? std::string("&Redo ") + HistoryRedoLabel(history) + "\tCtrl+Y" : "&Redo\tCtrl+Y";
    ModifyMenuA(menu, IDM_UNDO, MF_BYCOMMAND | MF_STRING | (canUndo ? MF_ENABLED : MF_GRAYED),
                IDM_UNDO, undo.c_str());
    ModifyMenuA(menu, IDM_REDO, MF_BYCOMMAND | MF_STRING | (canRedo ? MF_ENABLED : MF_GRAYED),
                IDM_REDO, redo.c_str());
}

}  // namespace

void UpdateMenuState()
{
    const struct {
        UINT command;
        bool enabled;
    } rules[] = {
        {IDM_CLOSE, app.docOpen != 0},
        {IDM_SAVE, app.docOpen && !app.docSaved},
        {IDM_SAVEAS, app.docOpen != 0},
        {IDM_NEWDIR, app.docOpen && !app.dirWindowOpen},
    };
    const HMENU menus[] = {app.defMenu.menu,  app.dirMenu.menu,     app.endoomMenu.menu,
                           app.mapMenu.menu,  app.playpalMenu.menu, app.texMenu.menu,
                           app.textMenu.menu, app.soundMenu.menu};
    for (HMENU menu : menus) {
        for (const auto& rule : rules) {
            EnableMenuItem(menu, rule.command, MF_BYCOMMAND | MF_ENABLED);
            if (!rule.enabled)
                EnableMenuItem(menu, rule.command, MF_BYCOMMAND | MF_GRAYED);
        }
        // DEFMENU has no Edit menu; TEXTMENU's Undo and Redo are its edit control's own.
        if (menu != app.defMenu.menu && menu != app.textMenu.menu)
            SetUndoItems(menu);
    }
}
