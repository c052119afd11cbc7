# What `cmake --install` puts under the prefix. The executable (bin/) and its libraries
# (lib/vornalis/) are installed with their targets in Sources/. The data the application reads at
# run time goes to share/vornalis/, where it looks beside ../bin; the desktop entry, icon and
# AppStream metadata go where desktops and software centres look.
set(vornalis_fetched "${PROJECT_SOURCE_DIR}/third_party_data")
set(vornalis_runtime_data gloss/en-zh-gloss.tsv gloss/en-lemmas.tsv silero-vad/silero_vad_16k_op15.onnx)
foreach(file IN LISTS vornalis_runtime_data)
  if(NOT EXISTS "${vornalis_fetched}/${file}")
    message(WARNING "third_party_data/${file} is missing, so an install fails: run bash scripts/setup")
  endif()
  install(FILES "${vornalis_fetched}/${file}" DESTINATION share/vornalis)
endforeach()
# The licences of what was fetched and is installed or compiled in (the gloss names its own).
install(FILES "${vornalis_fetched}/silero-vad/LICENSE" DESTINATION share/doc/vornalis RENAME silero-vad.LICENSE)
install(FILES "${vornalis_fetched}/tabler-icons/LICENSE" DESTINATION share/doc/vornalis RENAME tabler-icons.LICENSE)
install(FILES "${vornalis_fetched}/fonts/LICENSE" DESTINATION share/doc/vornalis RENAME quicksand.LICENSE)
install(FILES README.md DESTINATION share/doc/vornalis)

set(vornalis_desktop "${PROJECT_SOURCE_DIR}/data/desktop")
install(FILES "${vornalis_desktop}/org.vornalis.Vornalis.desktop" DESTINATION share/applications)
install(FILES "${vornalis_desktop}/org.vornalis.Vornalis.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${vornalis_desktop}/org.vornalis.Vornalis.metainfo.xml" DESTINATION share/metainfo)
