#pragma once

#include <QByteArray>

// Ed25519 detached signatures (libsodium), with keys and signatures in base64 as they are
// written into build settings and signature files.
namespace Ed25519 {

// True when `publicKeyBase64` decodes to a public key of the right size.
bool isPublicKey(const QByteArray &publicKeyBase64);

// True when `signatureBase64` is a valid signature of `message` by the key.
bool verify(const QByteArray &message, const QByteArray &signatureBase64, const QByteArray &publicKeyBase64);

} // namespace Ed25519
