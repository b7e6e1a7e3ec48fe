/*
 * Registers an IDE callback that looks up an item's database state by its auxPath and spec. The
 * callback maps that state to the vbext_scc constant that the IDE shows.
 */
#include "platform/sourcesafe/SccProvider.h"

#include "platform/sourcesafe/ItemState.h"
#include "platform/vbide/SourceControl.h"
#include "platform/vbide/VBComponent.h"

namespace sourcesafe {

void InstallSccProvider() {
    vbide::SetSccProvider([](const vbide::SccItem& item) -> long {
        switch (ItemStateOf(item.auxPath, item.spec)) {
        case ItemState::CheckedIn:
            return vbide::vbext_scc_Controlled;
        case ItemState::CheckedOutToMe:
            return vbide::vbext_scc_CheckedOut;
        case ItemState::CheckedOutToOther:
            return vbide::vbext_scc_OutOther;
        case ItemState::NotControlled:
            // NotControlled falls through to the shared return below, which also covers any value
            // outside the four cases.
            break;
        }
        return vbide::vbext_scc_NotControlled;
    });
}

} // namespace sourcesafe
