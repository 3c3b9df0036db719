#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// A narrow pull tokenizer over the UTF-8 bytes of one XML part, for the large parts of a workbook
// (the worksheet and its shared strings): elements, attributes, character data, the predefined and
// numeric character references, CDATA, comments and processing instructions. A document type
// declaration is refused, so no entity is ever declared, expanded or fetched. Tags must nest.
// Equality of short names without a call into the C library.
inline bool SameName(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i] != B[i])
            return false;
    return true;
}

class TXmlTokenizer
{
public:
    enum TToken { EndOfDocument, StartElement, EndElement, Text, Failed };

    TXmlTokenizer(const QByteArray& AXml, const QString& APart);

    TToken Next();

    // The element's qualified name and its name without prefix (start and end elements).
    std::string_view Name() const { return FName; }
    std::string_view LocalName() const
    {
        for (size_t i = 0; i < FName.size(); ++i)
            if (FName[i] == ':')
                return FName.substr(i + 1);
        return FName;
    }
    // Elements open around the current token: 1 for the root's start tag.
    int Depth() const { return FDepth; }
    // The raw value of an attribute of the current start element (references not yet resolved).
    bool Attribute(std::string_view AName, std::string_view& AValue) const
    {
        for (const auto& [name, value] : FAttributes)
            if (SameName(name, AName)) {
                AValue = value;
                return true;
            }
        return false;
    }
    // Appends the current text (or an attribute value) with its references resolved; false for a
    // malformed reference, with Error() set.
    bool AppendText(std::string& AOut);
    // The current text as it stands in the document when it needs no resolving (no reference).
    bool PlainText(std::string_view& AText) const
    {
        if (!FTextIsCData && FText.find('&') != std::string_view::npos)
            return false;
        AText = FText;
        return true;
    }
    bool AppendResolved(std::string& AOut, std::string_view ARaw);

    const QString& Error() const { return FError; }

    // For a caller that reads a whole element on its own: where the next token starts (null while a
    // self-closing element still owes its end), the end of the document, and moving past what the
    // caller consumed. What is skipped must be complete elements.
    const char* Position() const { return FPendingEnd ? nullptr : FPosition; }
    const char* End() const { return FEnd; }
    int OpenElements() const { return int(FStack.size()); }
    void SkipTo(const char* APosition) { FPosition = APosition; }

private:
    TToken Fail(const QString& AMessage);
    TToken Malformed(const char* AWhere);

    const char* FBegin;
    const char* FEnd;
    const char* FPosition;
    QString FPart;
    QString FError;
    std::vector<std::string_view> FStack;
    std::vector<std::pair<std::string_view, std::string_view>> FAttributes;
    std::string_view FName;
    std::string_view FText;
    bool FTextIsCData = false;
    bool FPendingEnd = false; // a self-closing tag owes its end element
    bool FSawRoot = false;
    int FDepth = 0;
};
