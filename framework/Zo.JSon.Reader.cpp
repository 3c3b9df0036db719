// The JSON reader: a single pass over the UTF-8 text that fills records as it goes, with no document
// tree in between. Values are checked against their members' types (strict types), and written straight
// into the members through their meta-objects.

#include "Zo.DateTime.h"
#include "Zo.JSon.Members.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.JSon.Types.h"
#include "Zo.Json.Exceptions.h"

#include <QStringDecoder>

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Deepest nesting accepted, counted from 0 at the top value. Lists and objects each take a level,
// so a list of objects uses two per step. Depth 256 still passes and 257 raises; the limit bounds
// the recursion of ReadObject, ReadList and SkipValue, and with it the stack a document can use.
constexpr int MaxDepth = 256;

enum class TToken { Object, Array, String, Number, True, False, Null };

// A recursive-descent parser with one cursor, FPos, that every routine moves forward. TokenAt
// skips blanks and judges a value by its first character without consuming it; the routine chosen
// from that token then consumes the value and stops right behind it. ReadObject matches keys to
// members and hands values to ReadMember, which writes them at once or descends again. An error
// leaves by exception, so members written before it keep their new values. The reader holds
// pointers into the text and no copy, so the text must outlive it.
class TJsonReader
{
public:
    explicit TJsonReader(const QByteArray& AText) : FBegin(AText.constData()), FPos(FBegin), FEnd(FBegin + AText.size())
    {}

    // Blanks around the object are accepted, but a second value behind it is not: "{} {}" raises
    // in ExpectEnd, after the object has already been filled.
    void ReadTopObject(TJsonObject& AObject)
    {
        SkipBlanks();
        if (Peek() != '{')
            Fail(QStringLiteral("JSON object expected"));
        ReadObject(AObject, 0);
        ExpectEnd();
    }

    void ReadTopList(TObjectListBase& AList)
    {
        SkipBlanks();
        if (Peek() != '[')
            Fail(QStringLiteral("JSON array expected"));
        ReadList(AList, 0);
        ExpectEnd();
    }

private:
    const char* FBegin;
    const char* FPos;
    const char* FEnd;

    [[noreturn]] void Fail(const QString& AMessage) const { throw EJsonException(AMessage); }
    // Reports the byte offset of the cursor, not a character or line number, so callers leave FPos
    // on the offending byte before they raise.
    [[noreturn]] void Syntax(const char* AWhat) const
    {
        throw EJsonException(QStringLiteral("%1 at offset %2").arg(QLatin1String(AWhat)).arg(FPos - FBegin));
    }

    // At the end of the text this gives a zero character, which matches no JSON character, so
    // callers can compare without testing the bounds first. A zero byte inside the text looks the
    // same; AtEnd tells the two apart.
    char Peek() const { return FPos < FEnd ? *FPos : '\0'; }
    bool AtEnd() const { return FPos >= FEnd; }

    void SkipBlanks()
    {
        while (FPos < FEnd && (*FPos == ' ' || *FPos == '\t' || *FPos == '\n' || *FPos == '\r'))
            ++FPos;
    }

    // Skips blanks before the character but not after it, so whoever reads next has to skip its
    // own.
    void Expect(char AChar, const char* AWhat)
    {
        SkipBlanks();
        if (Peek() != AChar)
            Syntax(AWhat);
        ++FPos;
    }

    void ExpectEnd()
    {
        SkipBlanks();
        // Tests AtEnd and not Peek, because a zero byte behind the document would otherwise pass
        // for its end.
        if (!AtEnd())
            Syntax("garbage at the end of the document");
    }

    // Leaves the cursor on the first character of the value. "t", "f" and "n" are enough to choose
    // a token here; Literal checks the rest of the word when the value is consumed.
    TToken TokenAt()
    {
        SkipBlanks();
        switch (Peek()) {
        case '{':
            return TToken::Object;
        case '[':
            return TToken::Array;
        case '"':
            return TToken::String;
        case 't':
            return TToken::True;
        case 'f':
            return TToken::False;
        case 'n':
            return TToken::Null;
        default: {
            const char c = Peek();
            if (c == '-' || (c >= '0' && c <= '9'))
                return TToken::Number;
            Syntax(AtEnd() ? "unexpected end of the document" : "illegal value");
        }
        }
    }

    static const char* TokenName(TToken AToken)
    {
        switch (AToken) {
        case TToken::Object:
            return "object";
        case TToken::Array:
            return "array";
        case TToken::String:
            return "string";
        case TToken::Number:
            return "number";
        // True and false are separate tokens but share one name, since messages speak of types and
        // not of values.
        case TToken::True:
        case TToken::False:
            return "boolean";
        case TToken::Null:
            break;
        }
        return "null";
    }

    [[noreturn]] void WrongType(const TJsonProperty& AProperty, TToken AFound, const char* AExpected) const
    {
        Fail(QStringLiteral("Invalid value for property \"%1\": expected %2, found %3")
                 .arg(AProperty.Name, QLatin1String(AExpected), QLatin1String(TokenName(AFound))));
    }

    // Moves the cursor along with the comparison, so for "trux" the error gives the offset of the
    // "x". Letters following a complete word are not noticed here; the caller's check for a comma
    // or closing bracket rejects them.
    void Literal(const char* AWord)
    {
        for (const char* w = AWord; *w; ++w, ++FPos)
            if (FPos >= FEnd || *FPos != *w)
                Syntax("illegal value");
    }

    // A string token; raw is true when it held no escape, so its bytes can be taken as they are.
    QString ReadString()
    {
        // The cursor must stand on the opening quote; on return it is just behind the closing one.
        ++FPos; // opening quote
        const char* start = FPos;
        // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so a string made of nothing else
        // can skip the decoder and its error check.
        bool ascii = true;
        while (FPos < FEnd && *FPos != '"' && *FPos != '\\') {
            const unsigned char c = static_cast<unsigned char>(*FPos);
            if (c < 0x20)
                Syntax("control character in a string");
            if (c >= 0x80)
                ascii = false;
            ++FPos;
        }
        if (FPos >= FEnd)
            Syntax("unterminated string");
        // No escape was met, so the text is one unbroken run of the input and needs no buffer. The
        // size is taken before the cursor steps over the quote.
        if (*FPos == '"') {
            const auto size = static_cast<qsizetype>(FPos - start);
            ++FPos;
            return ascii ? QString::fromLatin1(start, size) : DecodeUtf8(start, size);
        }
        // Escapes: collect the UTF-8 bytes and the decoded escapes.
        QByteArray bytes(start, static_cast<qsizetype>(FPos - start));
        // Starts at the first backslash with the run before it already in the buffer. Bytes of
        // multi-byte characters are copied one at a time and checked together by DecodeUtf8 at the
        // end.
        while (true) {
            if (FPos >= FEnd)
                Syntax("unterminated string");
            const char c = *FPos;
            if (c == '"') {
                ++FPos;
                break;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                Syntax("control character in a string");
            if (c != '\\') {
                bytes += c;
                ++FPos;
                continue;
            }
            ++FPos;
            if (FPos >= FEnd)
                Syntax("unterminated string");
            const char e = *FPos++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                bytes += e;
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'u': {
                char32_t code = ReadHex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (FEnd - FPos >= 6 && FPos[0] == '\\' && FPos[1] == 'u') {
                        FPos += 2;
                        const char32_t low = ReadHex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            Syntax("invalid surrogate pair");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        code = 0xFFFD; // a lone high surrogate
                    }
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    code = 0xFFFD; // a lone low surrogate
                }
                // Encoded back to UTF-8 so that the buffer holds a single encoding and can be
                // decoded in one go with the bytes copied from the input.
                bytes += QString::fromUcs4(&code, 1).toUtf8();
                break;
            }
            default:
                // The character behind the backslash was already consumed; stepping back makes the
                // reported offset point at it.
                --FPos;
                Syntax("invalid escape sequence");
            }
        }
        return DecodeUtf8(bytes.constData(), bytes.size());
    }

    // Expects the cursor behind the "u" and consumes exactly four digits of either case, most
    // significant first: "00e9" gives 0xE9. The length is checked once up front, so the loop needs
    // no bounds test.
    char32_t ReadHex4()
    {
        if (FEnd - FPos < 4)
            Syntax("invalid escape sequence");
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *FPos++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<char32_t>(c - 'A' + 10);
            else
                Syntax("invalid escape sequence");
        }
        return value;
    }

    QString DecodeUtf8(const char* AData, qsizetype ASize)
    {
        // Stateless makes a sequence cut off at the end of the string count as an error, where a
        // decoder with state would keep it and wait for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(AData, ASize));
        if (decoder.hasError())
            Syntax("invalid UTF-8 in a string");
        return text;
    }

    // One number in two forms. Value is set for every number; Integral says that it has no
    // fractional part, however it was written. Integer may be used only when IntegerExact is true,
    // otherwise it stays 0.
    struct TNumber
    {
        double Value = 0;
        bool Integral = false;
        qint64 Integer = 0;
        bool IntegerExact = false;
    };

    // The grammar is walked by hand first, because from_chars on its own would take forms that
    // JSON forbids, such as "1." or "01". A leading 0 ends the integer part, so in "01" the 1 is
    // left over and the caller's next check rejects it.
    TNumber ReadNumber()
    {
        const char* start = FPos;
        if (Peek() == '-')
            ++FPos;
        if (Peek() == '0') {
            ++FPos;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9')
                ++FPos;
        } else {
            Syntax("illegal number");
        }
        bool fraction = false;
        if (Peek() == '.') {
            fraction = true;
            ++FPos;
            if (!(Peek() >= '0' && Peek() <= '9'))
                Syntax("illegal number");
            while (Peek() >= '0' && Peek() <= '9')
                ++FPos;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            fraction = true;
            ++FPos;
            if (Peek() == '+' || Peek() == '-')
                ++FPos;
            if (!(Peek() >= '0' && Peek() <= '9'))
                Syntax("illegal number");
            while (Peek() >= '0' && Peek() <= '9')
                ++FPos;
        }
        TNumber number;
        const auto [end, error] = std::from_chars(start, FPos, number.Value);
        // A number too large for a double, such as 1e400, is an error and does not become
        // infinity.
        if (error == std::errc::result_out_of_range || end != FPos)
            Syntax("number out of range");
        number.Integral = std::trunc(number.Value) == number.Value;
        // Plain digits are parsed a second time as an integer, because a double holds whole
        // numbers exactly only up to 2^53: 9007199254740993 would lose its last digit. Digits that
        // do not fit 64 bits leave IntegerExact false.
        if (!fraction) {
            const auto [iend, ierror] = std::from_chars(start, FPos, number.Integer);
            // Written with a point or an exponent, a whole number still counts as an integer:
            // 1.5e3 gives 1500. The bound lies just below 2^53, where the cast from double is
            // exact; 1e16 stays Integral but not IntegerExact.
            number.IntegerExact = ierror == std::errc() && iend == FPos;
        } else if (number.Integral && std::fabs(number.Value) < 9.0e15) {
            number.Integer = static_cast<qint64>(number.Value);
            number.IntegerExact = true;
        }
        return number;
    }

    // Consumes a value nobody wants while checking it as strictly as one that is kept, so a syntax
    // error inside an unknown member still fails the document. Strings and numbers go through the
    // normal readers and their results are dropped.
    void SkipValue(int ADepth)
    {
        if (ADepth > MaxDepth)
            Syntax("document nested too deeply");
        switch (TokenAt()) {
        case TToken::Object:
            ++FPos;
            SkipBlanks();
            if (Peek() == '}') {
                ++FPos;
                return;
            }
            // A comma leads back to the key test, so a trailing comma as in {"a":1,} raises
            // "object key expected".
            while (true) {
                SkipBlanks();
                if (Peek() != '"')
                    Syntax("object key expected");
                ReadString();
                Expect(':', "colon expected");
                SkipValue(ADepth + 1);
                SkipBlanks();
                if (Peek() == ',') {
                    ++FPos;
                    continue;
                }
                Expect('}', "comma or end of object expected");
                return;
            }
        case TToken::Array:
            ++FPos;
            SkipBlanks();
            if (Peek() == ']') {
                ++FPos;
                return;
            }
            // After a comma another value must follow; in [1,] the closing bracket reaches
            // TokenAt, which rejects it as an illegal value.
            while (true) {
                SkipValue(ADepth + 1);
                SkipBlanks();
                if (Peek() == ',') {
                    ++FPos;
                    continue;
                }
                Expect(']', "comma or end of array expected");
                return;
            }
        case TToken::String:
            ReadString();
            return;
        case TToken::Number:
            ReadNumber();
            return;
        case TToken::True:
            Literal("true");
            return;
        case TToken::False:
            Literal("false");
            return;
        case TToken::Null:
            Literal("null");
            return;
        }
    }

    // True (and the token consumed) for "{}" or "[]": an empty container keeps the member's value.
    bool SkipEmptyContainer()
    {
        // Needs the cursor on the opening bracket. When something other than blanks is inside, the
        // cursor goes back to the bracket, because the readers of containers step over it
        // themselves.
        const char open = Peek();
        const char close = open == '{' ? '}' : ']';
        const char* save = FPos;
        ++FPos;
        SkipBlanks();
        if (Peek() == close) {
            ++FPos;
            return true;
        }
        FPos = save;
        return false;
    }

    // T has to be exactly the type of the property: on the direct path moc's code reads the value
    // through a bare pointer and nothing converts it.
    template <class T>
    static void Write(const TJsonProperty& AProperty, void* AGadget, T& AValue)
    {
        TJsonMemberAccess::Write(AProperty, AGadget, QMetaType::fromType<T>(), &AValue);
    }

    // Passes through void*, so no address is adjusted for base classes: the T part must lie at the
    // very start of the object pointed to.
    template <class T>
    static T* ReadPointer(const TJsonProperty& AProperty, void* AGadget)
    {
        return static_cast<T*>(TJsonMemberAccess::ReadPointer(AProperty, AGadget));
    }

    // Works in three steps: the range of the member's type, the checks against it, then the write.
    // With a 16-bit unsigned member 1e2 is stored as 100, 70000 is out of range and 1.5 is not an
    // integer.
    void WriteInteger(const TJsonProperty& AProperty, void* AGadget, const TNumber& ANumber)
    {
        // The range of int is the default for types the switch does not list.
        qint64 min = std::numeric_limits<int>::min(), max = std::numeric_limits<int>::max();
        const int typeId = AProperty.Property.metaType().id();
        switch (typeId) {
        case QMetaType::Short:
            min = std::numeric_limits<short>::min(), max = std::numeric_limits<short>::max();
            break;
        case QMetaType::UShort:
            min = 0, max = std::numeric_limits<unsigned short>::max();
            break;
        case QMetaType::Char:
        case QMetaType::SChar:
            min = -128, max = 127;
            break;
        case QMetaType::UChar:
            min = 0, max = 255;
            break;
        case QMetaType::UInt:
            min = 0, max = std::numeric_limits<uint>::max();
            break;
        case QMetaType::LongLong:
        case QMetaType::Long:
            min = std::numeric_limits<qint64>::min(), max = std::numeric_limits<qint64>::max();
            break;
        case QMetaType::ULongLong:
        // Unsigned 64-bit members stop at the largest signed value, because TNumber carries its
        // integer as a qint64.
        case QMetaType::ULong:
            min = 0, max = std::numeric_limits<qint64>::max();
            break;
        default:
            break;
        }
        if (!ANumber.Integral)
            Fail(QStringLiteral("Invalid value for property \"%1\": %2 is not an integer")
                     .arg(AProperty.Name, QString::number(ANumber.Value, 'g', 17)));
        // IntegerExact has to be tested as well as the range: a number of 20 digits leaves Integer
        // at 0, which would pass the range test and be stored as zero.
        if (!ANumber.IntegerExact || ANumber.Integer < min || ANumber.Integer > max)
            Fail(QStringLiteral("Invalid value for property \"%1\": %2 is out of range")
                     .arg(AProperty.Name, QString::number(ANumber.Value, 'g', 17)));
        switch (typeId) {
        case QMetaType::Int: {
            int value = static_cast<int>(ANumber.Integer);
            Write(AProperty, AGadget, value);
            return;
        }
        case QMetaType::LongLong: {
            qlonglong value = ANumber.Integer;
            Write(AProperty, AGadget, value);
            return;
        }
        // The remaining integer types take the slower way through QVariant, which converts to the
        // member's own type, so they need no typed branch here. This write reports failure on its
        // own, whatever path TJsonMemberAccess uses.
        default: {
            QVariant value(ANumber.Integer);
            if (!value.convert(AProperty.Property.metaType()) || !AProperty.Property.writeOnGadget(AGadget, value))
                Fail(QStringLiteral("Property \"%1\" could not be written").arg(AProperty.Name));
            return;
        }
        }
    }

    // A date, time or date-time travels as text; an empty text is the zero value.
    template <class T>
    void ReadDateValue(const TJsonProperty& AProperty, void* AGadget, TToken AToken, const char* AWhat,
                       bool (*AParse)(const QString&, T&))
    {
        if (AToken != TToken::String)
            WrongType(AProperty, AToken, "a string");
        const QString text = ReadString();
        T value;
        // When the text is blank the parser is not called and the value keeps its default
        // construction. Trimming serves this test alone; the parser receives the text as it was
        // read.
        if (!text.trimmed().isEmpty() && !AParse(text, value))
            Fail(QStringLiteral("Invalid value for property \"%1\": \"%2\" is not %3")
                     .arg(AProperty.Name, text, QLatin1String(AWhat)));
        Write(AProperty, AGadget, value);
    }

    // Dispatches on the kind of the member after checking that the token fits it, and does so
    // before consuming the value, so a mismatch is reported by property name. Scalars are read
    // into a local and written; lists and objects are filled in place through their pointers.
    void ReadMember(const TJsonProperty& AProperty, void* AGadget, int ADepth)
    {
        const TToken token = TokenAt();
        // Null leaves the member as it is and does not reset it, whatever its kind.
        if (token == TToken::Null) {
            Literal("null");
            return;
        }
        // Comes before the check of types, so an empty container is accepted for a member of any
        // kind. ReadIntegerList and ReadDictionary rely on it: they expect at least one entry and
        // would raise on an empty container.
        if ((token == TToken::Object || token == TToken::Array) && SkipEmptyContainer())
            return;

        switch (AProperty.Kind) {
        case TJsonPropertyKind::Integer:
        case TJsonPropertyKind::LargeInteger:
            if (token != TToken::Number)
                WrongType(AProperty, token, "a number");
            WriteInteger(AProperty, AGadget, ReadNumber());
            return;
        case TJsonPropertyKind::Float: {
            if (token != TToken::Number)
                WrongType(AProperty, token, "a number");
            const TNumber number = ReadNumber();
            // float and double need separate locals because the write takes the address of a value
            // of the member's exact type.
            if (AProperty.Property.metaType().id() == QMetaType::Float) {
                float value = static_cast<float>(number.Value);
                Write(AProperty, AGadget, value);
            } else {
                double value = number.Value;
                Write(AProperty, AGadget, value);
            }
            return;
        }
        case TJsonPropertyKind::Boolean: {
            if (token != TToken::True && token != TToken::False)
                WrongType(AProperty, token, "a boolean");
            // The token rests on the first letter alone; Literal then insists on the whole word
            // before anything is written.
            bool value = token == TToken::True;
            Literal(value ? "true" : "false");
            Write(AProperty, AGadget, value);
            return;
        }
        case TJsonPropertyKind::Text: {
            if (token != TToken::String)
                WrongType(AProperty, token, "a string");
            QString value = ReadString();
            Write(AProperty, AGadget, value);
            return;
        }
        case TJsonPropertyKind::Enumeration: {
            if (token != TToken::String)
                WrongType(AProperty, token, "a string");
            // Names are compared without regard to case or surrounding blanks, first with the keys
            // of the enumeration, then by the parser registered for it, if there is one.
            const QString name = ReadString().trimmed();
            const QMetaEnum& enumerator = AProperty.Enumerator;
            for (int i = 0; i < enumerator.keyCount(); ++i) {
                if (name.compare(QLatin1String(enumerator.key(i)), Qt::CaseInsensitive) == 0) {
                    int value = enumerator.value(i);
                    Write(AProperty, AGadget, value);
                    return;
                }
            }
            if (const auto parse = TJsonSerializer::EnumParser(enumerator)) {
                std::optional<int> value;
                // An exception from the parser counts as "no such name", so the caller gets the
                // message below with the property and the text in it.
                try {
                    value = parse(name);
                } catch (const std::exception&) {
                }
                if (value) {
                    Write(AProperty, AGadget, *value);
                    return;
                }
            }
            Fail(QStringLiteral("Invalid value for property \"%1\": \"%2\" names no value of %3")
                     .arg(AProperty.Name, name, QLatin1String(enumerator.name())));
        }
        case TJsonPropertyKind::DateTime:
            ReadDateValue<TDateTime>(AProperty, AGadget, token, "a date-time", &TDateTime::TryFromIsoText);
            return;
        case TJsonPropertyKind::Date:
            ReadDateValue<TDate>(AProperty, AGadget, token, "a date", &TDate::TryFromText);
            return;
        case TJsonPropertyKind::Time:
            ReadDateValue<TTime>(AProperty, AGadget, token, "a time", &TTime::TryFromText);
            return;
        case TJsonPropertyKind::Stream: {
            if (token != TToken::String)
                WrongType(AProperty, token, "a Base64 string");
            QByteArray value;
            if (!TStreamSerializer::TryDecode(ReadString(), value))
                Fail(QStringLiteral("Invalid value for property \"%1\": not Base64").arg(AProperty.Name));
            Write(AProperty, AGadget, value);
            return;
        }
        case TJsonPropertyKind::EncodedString: {
            if (token != TToken::String)
                WrongType(AProperty, token, "a Base64 string");
            TEncodedString value(TEncodedStringSerializer::Decode(ReadString()));
            Write(AProperty, AGadget, value);
            return;
        }
        case TJsonPropertyKind::Dictionary: {
            if (token != TToken::Object)
                WrongType(AProperty, token, "an object");
            TStringDictionary value = ReadDictionary(AProperty);
            Write(AProperty, AGadget, value);
            return;
        }
        case TJsonPropertyKind::IntegerList: {
            if (token != TToken::Array)
                WrongType(AProperty, token, "an array");
            QList<int> value = ReadIntegerList(AProperty);
            Write(AProperty, AGadget, value);
            return;
        }
        case TJsonPropertyKind::ObjectList: {
            if (token != TToken::Array)
                WrongType(AProperty, token, "an array");
            // The list already held by the record is filled; none is created here. With a null
            // pointer the array is still parsed, so the cursor ends up behind it.
            if (auto* list = ReadPointer<TObjectListBase>(AProperty, AGadget))
                ReadList(*list, ADepth + 1);
            else
                SkipValue(ADepth + 1);
            return;
        }
        case TJsonPropertyKind::Object: {
            if (token != TToken::Object)
                WrongType(AProperty, token, "an object");
            if (auto* object = ReadPointer<TJsonObject>(AProperty, AGadget))
                ReadObject(*object, ADepth + 1); // a member without an object stays empty
            else
                SkipValue(ADepth + 1);
            return;
        }
        // Reached only with a real value: null and empty containers have returned above, so a
        // member of such a type does no harm while its value is absent or empty.
        case TJsonPropertyKind::Unsupported:
            break;
        }
        Fail(QStringLiteral("Property \"%1\" has a type that does not travel in JSON (%2)")
                 .arg(AProperty.Name, QLatin1String(AProperty.Property.typeName())));
    }

    // A JSON array of whole 32-bit numbers.
    QList<int> ReadIntegerList(const TJsonProperty& AProperty)
    {
        // Builds a new list that the caller writes over the old one, so earlier numbers are not
        // kept. Null and nested arrays are refused as items, and 2.0 is accepted as 2.
        QList<int> result;
        ++FPos; // '['
        while (true) {
            const TToken token = TokenAt();
            if (token != TToken::Number)
                WrongType(AProperty, token, "an array of numbers");
            const TNumber number = ReadNumber();
            if (!number.Integral || !number.IntegerExact || number.Integer < std::numeric_limits<int>::min()
                || number.Integer > std::numeric_limits<int>::max())
                Fail(QStringLiteral("Invalid value for property \"%1\": %2 is not a 32-bit integer")
                         .arg(AProperty.Name, QString::number(number.Value, 'g', 17)));
            result.append(static_cast<int>(number.Integer));
            SkipBlanks();
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            Expect(']', "comma or end of array expected");
            return result;
        }
    }

    // Collects the entries in a fresh dictionary, so a failure halfway leaves the member
    // untouched. Values become text; a nested object or array raises.
    TStringDictionary ReadDictionary(const TJsonProperty& AProperty)
    {
        TStringDictionary dictionary;
        ++FPos;
        while (true) {
            SkipBlanks();
            if (Peek() != '"')
                Syntax("object key expected");
            const QString key = ReadString();
            Expect(':', "colon expected");
            switch (TokenAt()) {
            case TToken::String:
                dictionary.AddOrSetValue(key, ReadString());
                break;
            case TToken::Number:
                // Numbers pass through a double and are printed with 17 significant digits, so the
                // text can differ from the input: 0.1 becomes "0.10000000000000001", while 5 stays
                // "5".
                dictionary.AddOrSetValue(key, QString::number(ReadNumber().Value, 'g', 17));
                break;
            case TToken::True:
                Literal("true");
                dictionary.AddOrSetValue(key, QStringLiteral("true"));
                break;
            case TToken::False:
                Literal("false");
                dictionary.AddOrSetValue(key, QStringLiteral("false"));
                break;
            // A null entry is dropped, and its key is not added.
            case TToken::Null:
                Literal("null");
                break;
            default:
                Fail(QStringLiteral("Invalid value for property \"%1\": entry \"%2\" is not a text")
                         .arg(AProperty.Name, key));
            }
            SkipBlanks();
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            Expect('}', "comma or end of object expected");
            return dictionary;
        }
    }

    // Finds the member of a key; keys usually arrive in declared order, so the next member is tried first.
    static const TJsonProperty* Match(const TJsonPropertyTable& ATable, const char* AKey, qsizetype ASize,
                                      size_t& AHint)
    {
        const auto& properties = ATable.Properties;
        const size_t count = properties.size();
        for (size_t n = 0; n < count; ++n) {
            // The search starts at the hint and wraps around: with five members and a hint of 3
            // the order is 3, 4, 0, 1, 2. Keys in declared order are therefore found at the first
            // try. The comparison is by bytes, so case matters.
            const size_t i = (AHint + n) % count;
            const TJsonProperty& property = properties[i];
            if (property.NameUtf8.size() == ASize
                && std::memcmp(property.NameUtf8.constData(), AKey, size_t(ASize)) == 0) {
                // May equal the number of members after the last one; the remainder above brings
                // it back to 0. An unknown key leaves the hint alone, so it does not disturb the
                // order of those that follow.
                AHint = i + 1;
                return &property;
            }
        }
        return nullptr;
    }

    // Changes just the members named in the text; the others keep their values. A key that occurs
    // twice is read twice, the later value being written over the earlier one. The cursor must
    // stand on the opening brace.
    void ReadObject(TJsonObject& AObject, int ADepth)
    {
        if (ADepth > MaxDepth)
            Syntax("document nested too deeply");
        // Taken from the object's run-time class, so members of a derived class are found although
        // the parameter is the base type.
        const TJsonPropertyTable& table = TJsonSerializer::Table(AObject.metaObject());
        void* gadget = AObject.GadgetPtr();
        size_t hint = 0;
        ++FPos; // '{'
        SkipBlanks();
        if (Peek() == '}') {
            ++FPos;
            return;
        }
        while (true) {
            SkipBlanks();
            if (Peek() != '"')
                Syntax("object key expected");
            // Keys are plain names: match their bytes directly when they hold no escape.
            const char* keyStart = FPos + 1;
            const char* keyEnd = keyStart;
            while (keyEnd < FEnd && *keyEnd != '"' && *keyEnd != '\\' && static_cast<unsigned char>(*keyEnd) >= 0x20)
                ++keyEnd;
            const TJsonProperty* property = nullptr;
            // The closing quote was reached without an escape, so no string has to be built for
            // the key. In the other case FPos is still on the opening quote and ReadString starts
            // over, decoding the escapes or raising the fitting error.
            if (keyEnd < FEnd && *keyEnd == '"') {
                property = Match(table, keyStart, keyEnd - keyStart, hint);
                FPos = keyEnd + 1;
            } else {
                const QByteArray key = ReadString().toUtf8();
                property = Match(table, key.constData(), key.size(), hint);
            }
            Expect(':', "colon expected");
            // A member not marked for reading is treated like an unknown key. ReadMember gets the
            // depth unchanged because it adds a level itself when it descends, while SkipValue is
            // handed the deeper level directly.
            if (property && property->Read)
                ReadMember(*property, gadget, ADepth);
            else
                SkipValue(ADepth + 1);
            SkipBlanks();
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            Expect('}', "comma or end of object expected");
            return;
        }
    }

    // Replaces the contents of the list and does not merge: three old items and an array of two
    // leave two. Expects the cursor on the opening bracket.
    void ReadList(TObjectListBase& AList, int ADepth)
    {
        if (ADepth > MaxDepth)
            Syntax("document nested too deeply");
        ++FPos; // '['
        SkipBlanks();
        if (Peek() == ']') {
            ++FPos; // an empty array keeps the list as it is
            return;
        }
        // Done once the array is known not to be empty. If a later item fails, the old items are
        // already gone and those read so far remain.
        AList.Clear();
        while (true) {
            const TToken token = TokenAt();
            // Null is refused here too, unlike for a member, so the list gets an object for every
            // element.
            if (token != TToken::Object)
                Fail(QStringLiteral("Invalid item for a list of %1: expected an object, found %2")
                         .arg(AList.ItemClassName(), QLatin1String(TokenName(token))));
            auto item = AList.CreateItem();
            // The item is filled before it is handed to the list, so one that fails is destroyed
            // and never becomes part of it.
            ReadObject(*item, ADepth + 1);
            AList.AppendItem(std::move(item));
            SkipBlanks();
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            Expect(']', "comma or end of array expected");
            return;
        }
    }
};

} // namespace

// The reader is a temporary that lives for this one call and points into AUtf8, so nothing carries
// over from one text to the next.
void TJsonSerializer::ReadObject(TJsonObject& AObject, const QByteArray& AUtf8)
{
    TJsonReader(AUtf8).ReadTopObject(AObject);
}

void TJsonSerializer::ReadList(TObjectListBase& AList, const QByteArray& AUtf8)
{
    TJsonReader(AUtf8).ReadTopList(AList);
}

// ---- Member access ----------------------------------------------------------------------------------

namespace {
// Shared by all threads and both directions, reading and writing JSON; it starts out on the direct
// path exactly where DirectVerified holds.
std::atomic<bool> GDirectMemberAccess{TJsonMemberAccess::DirectVerified};
}

// Relaxed order is enough because the flag guards no other data: both paths use the same property
// record.
bool TJsonMemberAccess::Direct() { return GDirectMemberAccess.load(std::memory_order_relaxed); }

// Can turn the direct path off at will, but on only where DirectVerified holds; otherwise the
// request has no effect.
void TJsonMemberAccess::SetDirect(bool ADirect) { GDirectMemberAccess = ADirect && DirectVerified; }

// AType describes AValue for the QVariant of the slower path. The direct path ignores it, so there
// the caller alone answers for the match between value and property.
void TJsonMemberAccess::Write(const TJsonProperty& AProperty, void* AGadget, QMetaType AType, void* AValue)
{
    if (Direct()) {
        // What QMetaProperty::writeOnGadget ends in, without the QVariant: argv of moc's WriteProperty call
        // is the value, the QVariant (none), the status and the flags.
        int status = -1;
        int flags = 0;
        void* argv[] = {AValue, nullptr, &status, &flags};
        // RelativeIndex counts within the class that declares the property, because the
        // static_metacall of a class knows just its own members. The cast to QObject* satisfies
        // the signature; for a gadget the generated code casts back to the record's class.
        AProperty.Enclosing->d.static_metacall(reinterpret_cast<QObject*>(AGadget), QMetaObject::WriteProperty,
                                               AProperty.RelativeIndex, argv);
        return;
    }
    if (!AProperty.Property.writeOnGadget(AGadget, QVariant(AType, AValue)))
        throw EJsonException(QStringLiteral("Property \"%1\" could not be written").arg(AProperty.Name));
}

// Gives the pointer stored in the member, not a copy of its target, so what the reader fills in is
// the record's own object. Null means there is nothing to fill.
void* TJsonMemberAccess::ReadPointer(const TJsonProperty& AProperty, void* AGadget)
{
    if (Direct()) {
        void* value = nullptr;
        int status = -1;
        // The first entry is the address of the local pointer, since the generated code stores the
        // property's value through it.
        void* argv[] = {&value, nullptr, &status};
        AProperty.Enclosing->d.static_metacall(reinterpret_cast<QObject*>(AGadget), QMetaObject::ReadProperty,
                                               AProperty.RelativeIndex, argv);
        return value;
    }
    const QVariant value = AProperty.Property.readOnGadget(AGadget);
    // The test for a pointer type protects the cast below, which would otherwise take the bytes of
    // some other value for an address.
    if (!value.isValid() || !(value.metaType().flags() & QMetaType::IsPointer))
        return nullptr;
    return *static_cast<void* const*>(value.constData());
}

// AValue must point to a constructed value, because the generated code assigns to it and does not
// build it. True says that the direct call was made; the status is not looked at.
bool ReadJsonMember(const TJsonProperty& AProperty, const void* AGadget, void* AValue)
{
    if (!TJsonMemberAccess::Direct())
        return false;
    int status = -1;
    void* argv[] = {AValue, nullptr, &status};
    // The const is cast away because static_metacall takes a plain QObject* for reading and
    // writing alike; this call asks for a read.
    AProperty.Enclosing->d.static_metacall(reinterpret_cast<QObject*>(const_cast<void*>(AGadget)),
                                           QMetaObject::ReadProperty, AProperty.RelativeIndex, argv);
    return true;
}
