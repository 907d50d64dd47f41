/*
 * Tokenizes a text once, on construction, and takes the parameters from the tokens. It also keeps
 * the form an engine made of the statement beside the number of the opening that made it, so that
 * formOf() gives it to that opening alone.
 */
#include "db/Statement.h"

#include "db/SecretWipe.h"
#include "db/dialect/SqlTokenizer.h"

#include <atomic>
#include <utility>

namespace db {

Statement::Statement(QString text) : text_(std::move(text)), tokens_(SqlTokenizer::tokenize(text_))
{
    for (const SqlToken& token : std::as_const(tokens_)) {
        if (token.kind != SqlToken::Kind::Parameter)
            continue;
        const QString name = token.text.mid(1).toUpper();
        // For ":a, :B, :A" this gives three marks but only the names A and B.
        marks_.append({token.text, name});
        if (!parameterNames_.contains(name))
            parameterNames_.append(name);
    }
}

Statement::~Statement() = default;

void Statement::wipe()
{
    form_.reset();
    formOpening_ = 0;
    for (SqlToken& token : tokens_)
        db::wipe(token.text);
    tokens_.clear();
    marks_.clear();
    parameterNames_.clear();
    db::wipe(text_);
}

Statement::EngineForm& Statement::setForm(quint64 openingId, std::unique_ptr<EngineForm> form)
{
    form_ = std::move(form);
    formOpening_ = openingId;
    return *form_;
}

quint64 Statement::newOpeningId()
{
    // 0 is no opening: a statement no engine has run.
    static std::atomic<quint64> last{0};
    // The increment is atomic, so concurrent openings get different numbers, the first being 1.
    return ++last;
}

} // namespace db
