# The Windows executable's icon and version resource: product, version
# (the project's), description and copyright, compiled by windres.
# The icon is made by packaging/windows/make-icon.py.
enable_language(RC)
set(VISOR_ICON_PATH ${PROJECT_SOURCE_DIR}/packaging/windows/visor-gcode.ico)
set(VISOR_RC_DESCRIPTION "Écrit le fichier G-code d'une visière de protection")
set(VISOR_RC_COPYRIGHT "Copyright © ${VISOR_COPYRIGHT_YEARS} les auteurs de visor-gcode, GNU GPL version 3 ou ultérieure")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/visor-gcode.rc.in
               ${CMAKE_BINARY_DIR}/visor-gcode.rc @ONLY)
target_sources(visor-gcode PRIVATE ${CMAKE_BINARY_DIR}/visor-gcode.rc)
