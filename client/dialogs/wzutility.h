#pragma once
// The program's utility routines in one include: text, numbers in words, dates, versions, files, console
// programs, processes, input, copying rows, the random source and the message box.
#include "crandom.h"
#include "msgbox.h"
#include "uppercasetable.h"
#include "waitnote.h"
#include "wzconsole.h"
#include "wzdates.h"
#include "wzfiles.h"
#include "wzinput.h"
#include "wznumbers.h"
#include "wzprocess.h"
#include "wzrecords.h"
#include "wztext.h"
#include "wzversion.h"

#include <type_traits>

// valueIfTrue when condition holds, else valueIfFalse; both are evaluated, as with a function call. The type
// follows the second argument, so IIf(flag, QString(...), "text") works.
template <typename T>
T IIf(bool condition, const T& valueIfTrue, const std::type_identity_t<T>& valueIfFalse) {
    return condition ? valueIfTrue : valueIfFalse;
}
