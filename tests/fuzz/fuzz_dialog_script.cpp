// Fuzzes the dialog-script reader: the input is read as "menu.ini" of the
// program folder (including itself, as far as the reader lets it), and
// every template that reads is walked.
#include "framework/dialog_store.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    setenv("MIRTHWICK_HOME", fuzz::folder().c_str(), 1);
    setenv("XDG_DATA_HOME", (fuzz::folder() + "/user").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput("menu.ini", data, size);
    KGuiDialogStore::Create();
    KGuiDialogStore::LoadScript("menu.ini");
    const KGuiDialogStore& store = *KGuiDialogStore::Get();
    for (const KGuiDialogTemplate& dialog : store.m_dialogs) {
        if (KGuiDialogStore::FindDialog(dialog.id) == nullptr)
            __builtin_trap();
        for (const KGuiControlTemplate& control : dialog.controls) {
            fuzz::sink = fuzz::sink + static_cast<unsigned>(control.text.size() + control.background.size()) +
                         static_cast<unsigned>(control.type);
            for (const std::string& item : control.strings)
                fuzz::sink = fuzz::sink + static_cast<unsigned>(item.size());
        }
    }
    KGuiDialogStore::Destroy();
    return 0;
}
