#pragma once

// The kinds of message dialogs and snackbars, in this ordinal order.
enum class TDialogsKindEnum { Warning, Error, Information, Question, Success };
