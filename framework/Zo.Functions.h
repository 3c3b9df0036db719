#pragma once

#include "Zo.DataSet.h"
#include "Zo.DateTime.h"
#include "Zo.Exception.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>

class QByteArray;
class QIODevice;

// Plain routines over texts, variants, empty values, numbers, durations and byte sizes. They keep no
// state (RandomChar draws from a generator of the calling thread) and may run on any thread. Text
// positions count from 1; "trimmed" means that the characters up to U+0020 (blanks and control
// characters) are removed from both ends.

// ---- Texts ------------------------------------------------------------------------------------------

// The text without the characters up to U+0020 at either end (other Unicode spaces, such as the
// no-break space, stay).
QString TrimText(const QString& AText);

// The text cleaned for comparison: symbols become blanks, the Portuguese accented letters become plain
// letters, then blanks are removed (ARemoveBlanks) or each pair of blanks becomes one, in one pass.
QString NormalizeText(const QString& AText, bool ARemoveBlanks);

// Both texts, trimmed, are equal without regard to case.
bool SameTextTrim(const QString& AText1, const QString& AText2);

// The pieces of the text between separators (ASeparator, CR and LF). Blanks and line breaks at the start
// of a piece are skipped, separators inside single or double quotes do not split (the quotes stay in
// the piece) and empty pieces are left out. With ASorted the list is sorted without regard to case and
// holds each piece once (compared without regard to case, the first one wins).
QStringList SplitText(QChar ASeparator, const QString& AText, bool ASorted);

// Every occurrence of AOld (case-sensitive) replaced by ANew; replacements never see text that an
// earlier replacement inserted. An empty AOld leaves the text as it is.
QString ReplaceText(const QString& AText, const QString& AOld, const QString& ANew);

// The characters from position AFirst to ALast, both included; the empty text unless AFirst < ALast.
QString CopyRange(const QString& AText, int AFirst, int ALast);

// The text without the characters that reorder the text around them (the bidirectional embeddings,
// overrides and isolates, and the directional marks): a name can no longer show an extension it does
// not have ("txt.exe" shown as "exe.txt").
QString RemoveBidiControls(const QString& AText);

// Index (from 0) of the first element for which SameTextTrim holds, else -1.
int IndexOfText(const QString& AText, const QStringList& AValues);

// True for the trimmed text "1", and for "True" or "T" compared by SameTextTrim.
bool TextToBool(const QString& AText);
// "True" or "False".
QString BoolToText(bool AValue);

// A new GUID in lower case: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", or the 32 digits alone (ACompact).
QString NewGuidText(bool ACompact);

// One random character: a digit (ADigitsOnly), else an upper-case letter, a lower-case letter or a digit,
// each class with equal chance. Each thread has its own generator, seeded once.
QChar RandomChar(bool ADigitsOnly);

// ---- Variants ---------------------------------------------------------------------------------------

// A copy of ATrue when AFlag is set, else of AFalse.
QVariant VariantIfThen(bool AFlag, const QVariant& ATrue, const QVariant& AFalse);
// The variant's text read as a whole 32-bit number; raises EConvertError when it is not one.
int VariantToInt(const QVariant& AValue);
// The same, with ADefault in place of the error.
int VariantToIntDef(const QVariant& AValue, int ADefault);
// The dataset field type that describes the value: ftString for an empty variant and for texts;
// ftInteger for signed 16-, 32- and 64-bit integers, bytes and unsigned 16-bit words; ftFloat for
// floating-point values; ftDateTime for date-time values (TDateTime, TDate, TTime and Qt's date types);
// ftBoolean for Booleans; ftString for anything else (signed bytes, unsigned 32- and 64-bit integers...).
TFieldType VariantFieldType(const QVariant& AValue);

// ---- Empty values and emptiness tests ---------------------------------------------------------------

QString EmptyText();
int ZeroInteger();
bool FalseBoolean();
double ZeroFloat();
TDateTime ZeroDate();

bool IsEmptyText(const QString& AText);  // the trimmed text is empty
bool IsFilledText(const QString& AText); // not IsEmptyText
bool IsZeroInteger(qint64 AValue);
bool IsNonZeroInteger(qint64 AValue);
bool IsFalse(bool AValue);
bool IsZeroFloat(double AValue); // exactly 0.0
// The date-times 0, 1.0, 2.0 and -700000.0 stand for "no date".
bool IsEmptyDate(TDateTime AValue);
bool IsEmptyDate(double AValue);
// True when the stream exists and holds nothing; a missing stream (nullptr) gives False.
bool IsEmptyStream(const QIODevice* AStream);
bool IsEmptyStream(const QByteArray* AStream);

// ---- Numbers, durations (whole seconds) and byte sizes ----------------------------------------------

// The value cut toward zero (not rounded) to ADecimals decimals (0 to 9; other counts are held to that
// range), in double precision: 1.15 at 2 decimals gives 1.14, as 1.15 x 100 is 114.999... in a double.
double TruncDecimals(double AValue, int ADecimals);

// "hh:mm:ss" with at least two digits each, hours not wrapped at 24, a leading "-" for a negative value.
// Takes 64-bit counts, so sums of many durations print whole.
QString SecondsToTimeText(qint64 ASeconds);
// "h:m:s" (missing pieces count nothing, a piece that is not a whole number counts 0, each negative
// product counts 0) to seconds; a total beyond the 32-bit range is held at its largest value.
int TimeTextToSeconds(const QString& AText);

double SecondsToHours(int ASeconds, int ADecimals);
double SecondsToMinutes(int ASeconds, int ADecimals);
// The hours rounded to the nearest millisecond, then its whole seconds (cut toward zero). Raises
// EConvertError for a value that is not a number or whose seconds leave the 32-bit range.
int HoursToSeconds(double AHours);

int KilobyteSize();
int MegabyteSize();
double BytesToKB(int ABytes);
double BytesToMB(int ABytes);

// ---- Errors

// The message of an exception held: ours or a standard exception's, "unknown exception" for anything else.
QString DescribeException(const std::exception_ptr& AException);
