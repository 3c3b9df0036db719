/*
 * Hands out the Portuguese texts the client shows for failures, server states and finished
 * operations, one static function for each text, so that callers share one wording. The functions
 * take no arguments and keep no state.
 */
#pragma once

#include <QString>

// The client's shared message texts.
class TFrontendMsgs
{
public:
    TFrontendMsgs() = delete;

    static QString ConnectionFailure()
    {
        // The compiler joins the pieces of the literal; the blank before the break belongs to the
        // text, and without it two words would run together.
        return QStringLiteral("Ops, não foi possível se conectar ao servidor. Por favor, verifique sua conexão com a "
                              "internet ou tente novamente mais tarde.");
    }
    static QString UnexpectedError()
    {
        return QStringLiteral("Desculpe, mas um erro inesperado aconteceu, por favor, entre em contato com o suporte "
                              "técnico ou tente novamente mais tarde.");
    }
    static QString InvalidServerResponse()
    {
        return QStringLiteral("Desculpe, mas o servidor retornou uma resposta inválida, por favor, entre em contato "
                              "com o suporte técnico ou tente novamente mais tarde.");
    }
    static QString ServersInMaintenance()
    {
        return QStringLiteral("Desculpe, no momento os servidores estão passando por uma manutenção, dentro de alguns "
                              "instantes tudo deverá voltar ao normal. Caso o problema persista, por favor, entre em "
                              "contato com o suporte técnico ou tente novamente mais tarde.");
    }
    static QString FileTooLargeForServer()
    {
        // Converted from UTF-8 on each call, whereas QStringLiteral builds its data at compile
        // time; the accents come out right only if the compiler stores the narrow literal as
        // UTF-8.
        return QString::fromUtf8("O arquivo enviado é grande demais para o servidor, que o recusou.");
    }
    static QString ErrorListHeading() { return QStringLiteral("Foram encontrados alguns erros, confira abaixo:"); }
    static QString RecoverInstructionsSent()
    {
        return QStringLiteral("Uma mensagem com as instruções para a redefinição de sua senha foi enviada para "
                              "endereço informado");
    }
    static QString RecordInserted() { return QStringLiteral("Registro inserido com sucesso."); }
    static QString RecordUpdated() { return QStringLiteral("Registro alterado com sucesso."); }
    static QString RecordDeleted() { return QString::fromUtf8("Registro excluído com sucesso."); }
};
