/*
 * Supplies the fish completion script as one template whose @...@ markers stand for values to be
 * filled in before a shell can run it. In the script, the conditions of the two `complete` entries
 * call the prepare function, which runs the program on the typed words, splits the directive off
 * the last answer line and leaves the matches in a global list. The directive then selects between
 * no candidates, files filtered by extension, directories, or the candidates themselves. A second
 * global records whether order is kept, so exactly one entry offers the list. The prompt event
 * drops the cache key.
 */
#include "cmdline/completion_templates.h"

namespace orvo::cmdline {

// fish calls both completion entries; the answer is cached per line so the
// program runs once.
std::string_view FishTemplate() {
  // The raw string needs its `script` delimiter because the shell text contains `)"`, which would
  // end a plain one. Each path of the prepare function returns 0, as the entries chain on it with
  // `and`. "$current" stays quoted so that an empty word still arrives as the last argument, the
  // one being completed. For "--color=a" and candidate "auto", the prefix "--color=" is put back,
  // giving "--color=auto", which matches the typed word. For directory "src" and word "li",
  // "src/li" is completed and the first 4 characters are cut again, so "src/lib/" is offered as
  // "lib/".
  return R"script(# fish completion for @NAME@                              -*- shell-script -*-
#
# Load it with: @NAME@ completion fish | source

function __@FN@_debug
    set -l file "$BASH_COMP_DEBUG_FILE"
    if test -n "$file"
        printf '%s\n' "$argv" >>$file 2>/dev/null
    end
end

# Whether $argv[2] begins with $argv[1], compared as text: no wildcards.
function __@FN@_has_prefix
    set -l length (string length -- "$argv[1]")
    test "$length" -eq 0; and return 0
    set -l head (string sub -l $length -- "$argv[2]")
    test "$head" = "$argv[1]"
end

function __@FN@_has_suffix
    set -l length (string length -- "$argv[1]")
    set -l tail (string sub -s -$length -- "$argv[2]")
    test "$tail" = "$argv[1]"
end

# Whether bit $argv[2] is set in directive $argv[1].
function __@FN@_bit
    test (math "floor($argv[1] / $argv[2]) % 2") -eq 1
end

# Asks the program for the candidates of the line up to the cursor and
# leaves them in __@FN@_results. Both completion entries below call this,
# so the answer is kept for the line and working directory it was for.
function __@FN@_prepare_completions
    set -l line (commandline -cp) $PWD
    if set -q __@FN@_cache_key; and test "$__@FN@_cache_key" = "$line"
        return 0
    end
    set -g __@FN@_cache_key "$line"
    set -g __@FN@_results
    set -e __@FN@_keep_order

    __@FN@_debug "========= starting completion logic =========="
    # The tokens come without their quoting and unexpanded: "$(...)" stays
    # text and is never run.
    set -l tokens (commandline -opc)
    set -l current (commandline -ct | string unescape)[1]
    set -l program $tokens[1]
    if test "$program" = '~'; or string match -q -- '~/*' "$program"
        set program $HOME(string sub -s 2 -- $program)
    end
    __@FN@_debug "program: '$program', words: '$tokens[2..-1]', current word: '$current'"

    set -lx @ACTIVE_HELP_VAR@ 0
    set -l answer ($program @REQUEST@ $tokens[2..-1] "$current" 2>/dev/null)

    # The answer ends with ":" and the directive; anything else is no answer.
    set -l directive (string match -r -- '^:([0-9]+)$' "$answer[-1]")[2]
    if test -z "$directive"
        __@FN@_debug "no directive in the answer; completing files"
        set -g __@FN@_results (__fish_complete_path "$current")
        return 0
    end
    set -e answer[-1]
    __@FN@_debug "directive: $directive"

    if __@FN@_bit $directive @ERR@
        __@FN@_debug "error directive: offering nothing"
        return 0
    end
    if __@FN@_bit $directive @KEEP@
        set -g __@FN@_keep_order 1
    end

    set -l values
    for line in $answer
        if test -z "$line"; or string match -q -- '@MARKER@*' "$line"
            continue
        end
        set -a values $line
    end

    if __@FN@_bit $directive @FILEEXT@
        __@FN@_debug "completing files with the extensions: $values"
        for path in (__fish_complete_path "$current")
            set -l name (string split -m 1 \t -- $path)[1]
            if string match -q -- '*/' "$name"
                set -ga __@FN@_results $path
                continue
            end
            for ext in $values
                if __@FN@_has_suffix ".$ext" "$name"
                    set -ga __@FN@_results $path
                    break
                end
            end
        end
        return 0
    end
    if __@FN@_bit $directive @DIRS@
        if set -q values[1]
            set -l dir (string trim -r -c / -- $values[1])/
            __@FN@_debug "completing directories in: $dir"
            for path in (__fish_complete_directories "$dir$current")
                set -ga __@FN@_results (string sub -s (math (string length -- "$dir") + 1) -- $path)
            end
        else
            __@FN@_debug "completing directories"
            set -g __@FN@_results (__fish_complete_directories "$current")
        end
        return 0
    end

    # A word "--flag=va" was answered with values for what follows the "=".
    set -l flagPrefix
    if string match -q -- '-*=*' "$current"
        set flagPrefix (string split -m 1 = -- "$current")[1]=
    end
    for line in $values
        set -l value (string split -m 1 \t -- $line)
        if test -n "$flagPrefix"; and not __@FN@_has_prefix "$flagPrefix" "$value[1]"
            set line "$flagPrefix$line"
            set value[1] "$flagPrefix$value[1]"
        end
        if __@FN@_has_prefix "$current" "$value[1]"
            set -ga __@FN@_results $line
        end
    end
    __@FN@_debug "candidates: "(count $values)", matching the current word: "(count $__@FN@_results)

    if not set -q __@FN@_results[1]; and not __@FN@_bit $directive @NOFILE@
        __@FN@_debug "nothing matches; completing files"
        set -g __@FN@_results (__fish_complete_path "$current")
    end
    return 0
end

# A fresh answer for every completion; the key only spares the second entry
# a second call of the program.
function __@FN@_clear_cache --on-event fish_prompt
    set -e __@FN@_cache_key
end

complete -c @QNAME@ -e
complete -c @QNAME@ -f -n '__@FN@_prepare_completions; and not set -q __@FN@_keep_order' -a '$__@FN@_results'
complete -c @QNAME@ -f -k -n '__@FN@_prepare_completions; and set -q __@FN@_keep_order' -a '$__@FN@_results'
)script";
}

}  // namespace orvo::cmdline
