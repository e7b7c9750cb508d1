// The notice shown when a favourites button without a folder is pressed.
#pragma once

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TfrmFavoritesNotBinded : public TForm {
public:
    explicit TfrmFavoritesNotBinded(TComponent* owner);
    TButton* btnOk;
    TButton* Button1;  // "More Information on Favorite Buttons": help topic 73
};
