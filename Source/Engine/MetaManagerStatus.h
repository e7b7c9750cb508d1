// The small status window shown while the cache manager renames old cache files at start-up.
#pragma once

#include <memory>

#include "Engine/MetaManager.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TfrmStatusWindow : public TForm {
public:
    explicit TfrmStatusWindow(TComponent* owner);
    TLabel* lblStatus;
};

// Shows the status window with "Updating Cache Items" while the migration runs; the program
// passes it to TMetaManager at start-up.
TMigrationNotice StatusWindowNotice();
