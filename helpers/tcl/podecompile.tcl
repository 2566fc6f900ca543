# Prints a Tcl message catalog (.msg file) as a PO catalog on standard
# output, for podecompile --tcl.
# Usage: tclsh podecompile.tcl FILE
# The message-catalog procedures are defined here, so that sourcing the
# file records its entries instead of installing them.  Exit status 2 when
# FILE cannot be opened, 1 when it is not a valid catalog script.

namespace eval ::msgcat {
    variable header ""
    variable order {}
    variable table
    array set table {}
    variable file_locale ""

    proc mcset {locale src {dest ""}} {
        variable order
        variable table
        if {[llength [info level 0]] < 4} {
            set dest $src
        }
        if {![info exists table($src)]} {
            lappend order $src
        }
        set table($src) $dest
        return $dest
    }
    proc mcmset {locale pairs} {
        if {[llength $pairs] % 2 != 0} {
            return -code error "bad translation list: should be \"mcmset locale {src dest ...}\""
        }
        foreach {src dest} $pairs {
            mcset $locale $src $dest
        }
        return [expr {[llength $pairs] / 2}]
    }
    proc mcflset {src {dest ""}} {
        variable file_locale
        if {[llength [info level 0]] < 3} {
            set dest $src
        }
        return [mcset $file_locale $src $dest]
    }
    proc mcflmset {pairs} {
        variable file_locale
        return [mcmset $file_locale $pairs]
    }
    # Catalog files may ask for these; they change nothing here.
    proc mc {src args} { return $src }
    proc mclocale {args} { return "" }
    proc mcpreferences {} { return {} }
    proc mcload {args} { return 0 }
}
package provide msgcat 1.7

proc po_string {s} {
    set map [list "\\" "\\\\" "\"" "\\\"" "\n" "\\n" "\t" "\\t" "\r" "\\r"]
    set body [string map $map $s]
    # A multi-line string is written one line per PO string.
    if {[string first "\\n" $body] >= 0 && [string first "\\n" $body] < [string length $body] - 2} {
        set result "\"\""
        foreach piece [regexp -all -inline {(?:[^\\]|\\[^n])*(?:\\n|$)} $body] {
            if {$piece ne ""} {
                append result "\n\"$piece\""
            }
        }
        return $result
    }
    return "\"$body\""
}

if {$argc != 1} {
    puts stderr "usage: tclsh podecompile.tcl FILE"
    exit 1
}
set file [lindex $argv 0]
if {[catch {open $file r} channel]} {
    exit 2
}
close $channel
set ::msgcat::file_locale [string tolower [file rootname [file tail $file]]]
if {[catch {uplevel #0 [list source -encoding utf-8 $file]} message]} {
    puts stderr "podecompile.tcl: $file: $message"
    exit 1
}

fconfigure stdout -encoding utf-8 -translation lf
set first 1
if {[info exists ::msgcat::header] && $::msgcat::header ne ""} {
    puts "msgid \"\""
    puts "msgstr [po_string $::msgcat::header]"
    set first 0
}
foreach src $::msgcat::order {
    if {$src eq ""} {
        continue
    }
    if {!$first} {
        puts ""
    }
    set first 0
    puts "msgid [po_string $src]"
    puts "msgstr [po_string $::msgcat::table($src)]"
}
flush stdout
exit 0
