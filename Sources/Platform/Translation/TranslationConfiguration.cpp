/*
 * Both codes are moved in; a new configuration starts at version zero.
 */
#include "Platform/Translation/TranslationConfiguration.h"

#include <utility>

TranslationConfiguration::TranslationConfiguration(QString source, QString target)
    : m_source(std::move(source)), m_target(std::move(target))
{
}
