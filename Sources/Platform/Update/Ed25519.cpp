/*
 * Checks Ed25519 detached signatures with libsodium, taking keys and signatures as base64 text.
 * Both entry points go through `decoded`, which accepts only strict base64 of the exact byte
 * length libsodium expects.
 */
#include "Platform/Update/Ed25519.h"

#include <sodium.h>

#include <optional>

namespace {

std::optional<QByteArray> decoded(const QByteArray &base64, qsizetype size)
{
    // Surrounding whitespace is trimmed first; any base64 error gives nothing.
    auto result = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // A wrong length is refused here, so libsodium never reads past a short key or signature.
    if (!result || result.decoded.size() != size)
        return std::nullopt;
    return result.decoded;
}

} // namespace

bool Ed25519::isPublicKey(const QByteArray &publicKeyBase64)
{
    return decoded(publicKeyBase64, crypto_sign_PUBLICKEYBYTES).has_value();
}

bool Ed25519::verify(const QByteArray &message, const QByteArray &signatureBase64, const QByteArray &publicKeyBase64)
{
    // libsodium must be initialised before use; a failed initialisation counts as an invalid
    // signature.
    if (sodium_init() < 0)
        return false;
    const auto key = decoded(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    const auto signature = decoded(signatureBase64, crypto_sign_BYTES);
    if (!key || !signature)
        return false;
    // libsodium answers 0 only for a valid signature; the message goes in as raw bytes with its
    // size.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(key->constData()))
           == 0;
}
