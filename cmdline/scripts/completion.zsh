#compdef TPL_NAME
# zsh completion for TPL_NAME                               -*- shell-script -*-
#
# Load it with: source <(TPL_NAME completion zsh)
# or save it as _TPL_NAME in a directory of $fpath.

# The log is a debugging aid: a file that cannot be written is left out
# without a word on the command line, and a named pipe is left out whole,
# since opening one waits until something reads it.
__TPL_ZFN_debug()
{
    local file=${BASH_COMP_DEBUG_FILE-}
    if [[ -n $file && ! -p $file ]]; then
        { print -r -- "$*" >> "$file"; } 2>/dev/null
    fi
}

_TPL_ZFN()
{
    local program word out last candidates line value desc flagPrefix dir directive=0
    local -a args values descs messages described globs

    # (Q) removes the quoting the words were typed with and expands nothing,
    # so "$(...)" or backquotes on the line stay text and never run.
    program=${(Q)words[1]}
    case ${words[1]} in
        '~' | '~/'*) program=$HOME${program#\~} ;;
    esac
    args=("${(@Q)words[2,CURRENT-1]}")
    # Inside single quotes a backslash is a backslash.
    if [[ ${compstate[quote]-} == "'" ]]; then
        word=$PREFIX
    else
        word=${(Q)PREFIX}
    fi

    __TPL_ZFN_debug "========= starting completion logic =========="
    __TPL_ZFN_debug "program: '$program', words: '${args[*]}', current word: '$word'"

    out=$("$program" TPL_REQUEST "${args[@]}" "$word" 2>/dev/null)

    # The answer ends with ":" and the directive; anything else is no answer.
    last=${out##*$'\n'}
    if [[ $last != :* || -z ${last#:} || ${last#:} == *[^0-9]* ]]; then
        __TPL_ZFN_debug "no directive in the answer; completing files"
        _files
        return
    fi
    directive=${last#:}
    candidates=
    if [[ $out == *$'\n'* ]]; then candidates=${out%$'\n'*}; fi
    __TPL_ZFN_debug "directive: $directive"

    if (( directive & 1 )); then
        __TPL_ZFN_debug "error directive: offering nothing"
        return 1
    fi

    for line in "${(@f)candidates}"; do
        case $line in
            '') ;;
            "TPL_MARKER"*) messages+=("${line#"TPL_MARKER"}") ;;
            *$'\t'*) values+=("${line%%$'\t'*}"); descs+=("${line#*$'\t'}") ;;
            *) values+=("$line"); descs+=('') ;;
        esac
    done
    # A message is shown as it stands: "%" would start a prompt escape.
    for line in "${messages[@]}"; do
        compadd -x "${line//\%/%%}"
    done

    if (( directive & 8 )); then
        __TPL_ZFN_debug "completing files with the extensions: ${values[*]}"
        # (b) makes each extension match itself only. Parentheses around a
        # single one would be read as glob qualifiers, hence no group then.
        for value in "${values[@]}"; do globs+=("${(b)value}"); done
        if (( ${#globs} > 1 )); then
            _files -g "*.(${(j:|:)globs})"
        elif (( ${#globs} )); then
            _files -g "*.${globs[1]}"
        else
            _files
        fi
        return
    fi
    if (( directive & 16 )); then
        if (( ${#values} )); then
            # An absolute path, so that the directory is taken as a path.
            dir=${values[1]}
            [[ $dir == /* ]] || dir=$PWD/$dir
            __TPL_ZFN_debug "completing directories in: $dir"
            _files -W "$dir" -/
        else
            __TPL_ZFN_debug "completing directories"
            _files -/
        fi
        return
    fi

    # A word "--flag=va" was answered with values for what follows the "=".
    flagPrefix=
    if [[ $word == -*=* ]]; then flagPrefix=${word%%=*}=; fi
    local i
    for (( i = 1; i <= ${#values}; i++ )); do
        value=${values[i]}
        if [[ -n $flagPrefix && $value != "$flagPrefix"* ]]; then value=$flagPrefix$value; fi
        desc=${descs[i]}
        # _describe splits value from description at the first unescaped ":".
        value=${value//:/\\:}
        if [[ -n $desc ]]; then
            described+=("$value:$desc")
        else
            described+=("$value")
        fi
    done
    __TPL_ZFN_debug "candidates: ${#described}"

    local -a opts
    if (( directive & 2 )); then opts+=(-S ''); fi
    local -a order
    if (( directive & 32 )); then order=(-V); fi

    if (( ${#described} )) && _describe "${order[@]}" -t TPL_ZFN-values 'completions' described "${opts[@]}"; then
        return 0
    fi
    if (( directive & 4 )); then
        __TPL_ZFN_debug "nothing matches; no file completion"
        return 1
    fi
    __TPL_ZFN_debug "nothing matches; completing files"
    _files
}

# Loaded from $fpath the file's body is the completion function itself, so
# it runs the function it has just defined; sourced, it registers it.
if [[ ${funcstack[1]-} == _TPL_ZFN ]]; then
    _TPL_ZFN "$@"
elif (( ${+functions[compdef]} )); then
    compdef _TPL_ZFN TPL_QNAME
else
    print -u2 -r -- TPL_QNAME': run "autoload -U compinit; compinit" before loading its completion'
fi
