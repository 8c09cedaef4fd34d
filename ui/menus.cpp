#include "ui/menus.h"

#include "resource.h"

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
    }
}
