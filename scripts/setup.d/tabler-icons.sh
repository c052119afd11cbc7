#!/usr/bin/env bash
# Fetches the Tabler icon set (MIT licence) from the npm registry into
# third_party_data/tabler-icons/ (outline/ and filled/ SVGs and the licence). The build compiles
# only the icons the views' table names into the application. Quick when the set is present.
set -euo pipefail

version="3.56.0"
package="@tabler/icons@$version"
sha256="571b5d11a6bf6b592708536f30664269c9d8f68ba9d8b1197582b9aeeee7cc6f"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dest="$root/third_party_data/tabler-icons"
stamp="$dest/VERSION"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$version $sha256" ]]; then
  echo "tabler-icons: icons present"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Its scripts never run: npm pack only downloads the tarball.
(cd "$work" && npm pack --silent "$package" >/dev/null)
tarball="$(ls "$work"/*.tgz)"
if [[ "$(sha256sum "$tarball" | cut -d' ' -f1)" != "$sha256" ]]; then
  echo "tabler-icons: checksum mismatch for $package" >&2
  exit 1
fi
tar -xzf "$tarball" -C "$work" package/icons/outline package/icons/filled package/LICENSE
rm -rf "$dest.part"
mkdir -p "$dest.part"
mv "$work/package/icons/outline" "$work/package/icons/filled" "$work/package/LICENSE" "$dest.part/"
echo "$version $sha256" >"$dest.part/VERSION"
rm -rf "$dest"
mv "$dest.part" "$dest"
echo "tabler-icons: icons fetched"
